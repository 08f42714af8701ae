// Input during a press. The desktop's window takes no input while a press
// runs and does it all afterwards, in order. A page cannot hold a real key
// and give it back later, and doing by hand what the browser would have done
// with it falls short (Shift with the arrows, Ctrl+arrows by word, the
// clipboard, where a click puts the caret), so during a press the browser
// edits the boxes at once, and the press keeps its own view of the window
// (press.js): it works on the entry as it was when it began, writes its
// results when it ends, and takes back what was typed if it ends in an
// error box.
//
// Until the press's first word from its worker, the entry's input is held
// as well: the press may yet replace the entry (the first press waits for
// the core to load before it does), and what is typed goes onto the
// replaced entry, after the press, as on the desktop.
//
// What is the window's own rather than the browser's -- Tab and Shift+Tab,
// keys on a button, a click on a button -- depends on the window the press
// leaves (which boxes it shows), so it is held and done after the press by
// the window's own code; and once something is held, all input after it is
// held too, so that it comes after it (a key held then is done as the
// browser would have done it where the page can: keyboard.js).

import {entry, form} from './controls.js';
import {errorBoxesShown, errorBoxIsOpen} from './errorbox.js';
import {editText, replayKey} from './keyboard.js';
import {boxOfHitArea} from './pointer.js';

const held = [];

export function dropHeld() {
    held.length = 0;
}

// Held input, one at a time while `takesInput()` says the window takes it;
// a new press, or an error box, stops the delivery: the rest waits for that
// press like input that comes during it, and input under an error box is
// dropped, as the desktop's window under its box would not have taken it.
export function deliverHeld(takesInput) {
    while (takesInput() && held.length > 0) {
        const before = errorBoxesShown();
        held.shift()();
        if (errorBoxesShown() !== before)
            held.length = 0;
    }
}

// Whether the browser may do this event itself now: nothing is held, and it
// goes to one of the window's boxes (a key to the box that has the focus),
// but not to an entry that may yet be replaced.
function browsersToDo(event, entryMayBeReplaced) {
    if (held.length > 0)
        return false;
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || !form.contains(target))
        return false;
    if (target === entry && entryMayBeReplaced())
        return false;
    return event.key !== 'Tab';
}

function isPaste(event) {
    return (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'v';
}

// Holds the window's own input while `busy()` says a press runs, and the
// entry's too while `entryMayBeReplaced()` says so. Installed before the
// window's own keys (keyboard.js), which a held key never reaches.
export function holdInputWhile(busy, entryMayBeReplaced) {
    function holdDuringPress(event) {
        if (!busy() || browsersToDo(event, entryMayBeReplaced))
            return false;
        event.preventDefault();
        event.stopImmediatePropagation();
        return true;
    }

    window.addEventListener('keydown', (event) => {
        if (errorBoxIsOpen())
            return;
        if (busy() && isPaste(event) && event.target instanceof HTMLInputElement) {
            // Its paste event brings the text, held there.
            event.stopImmediatePropagation();
            return;
        }
        if (holdDuringPress(event)) {
            const copy = {
                key: event.key,
                shiftKey: event.shiftKey,
                ctrlKey: event.ctrlKey,
                altKey: event.altKey,
                metaKey: event.metaKey
            };
            held.push(() => replayKey(copy));
        }
    }, true);
    for (const type of ['keyup', 'keypress', 'beforeinput', 'mouseup', 'dblclick', 'auxclick', 'contextmenu', 'drop',
             'cut', 'copy'])
        window.addEventListener(type, holdDuringPress, true);
    window.addEventListener('mousedown', (event) => {
        if (!holdDuringPress(event))
            return;
        // A caption or the background takes nothing (pointer.js); a box or
        // a button takes the focus after the press.
        const target = boxOfHitArea(event.target) || event.target.closest('input, button');
        if (target && form.contains(target))
            held.push(() => {
                if (!target.hidden)
                    target.focus();
            });
    }, true);
    window.addEventListener('click', (event) => {
        if (!holdDuringPress(event))
            return;
        const target = event.target.closest('button');
        if (target && form.contains(target))
            held.push(() => {
                if (!target.hidden)
                    target.click();
            });
    }, true);
    window.addEventListener('paste', (event) => {
        if (!holdDuringPress(event))
            return;
        const text = event.clipboardData ? event.clipboardData.getData('text/plain').replace(/[\r\n]/g, '') : '';
        held.push(() => {
            const target = document.activeElement;
            if (target instanceof HTMLInputElement && form.contains(target))
                editText(target, text, target.selectionStart, target.selectionEnd);
        });
    }, true);
}
