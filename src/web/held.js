// Input during a press. Like the desktop's window while a press runs, the
// page takes no input then: keys, clicks and pastes are held and take effect
// after the press, in the order they came.

import {form} from './controls.js';
import {errorBoxesShown, errorBoxIsOpen} from './errorbox.js';
import {editText, replayKey} from './keyboard.js';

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

// Holds the window's input while `busy()` says a press runs. Installed
// before the window's own keys (keyboard.js), which a held key never reaches.
export function holdInputWhile(busy) {
    function holdDuringPress(event) {
        if (!busy())
            return false;
        event.preventDefault();
        event.stopImmediatePropagation();
        return true;
    }

    window.addEventListener('keydown', (event) => {
        if (errorBoxIsOpen())
            return;
        if (holdDuringPress(event)) {
            const copy = {key: event.key, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey,
                metaKey: event.metaKey};
            held.push(() => replayKey(copy));
        }
    }, true);
    for (const type of ['keyup', 'keypress', 'beforeinput', 'mouseup', 'dblclick', 'auxclick', 'contextmenu', 'drop',
        'cut'])
        window.addEventListener(type, holdDuringPress, true);
    window.addEventListener('mousedown', (event) => {
        if (!holdDuringPress(event))
            return;
        const target = event.target.closest('input, button');
        held.push(() => {
            if (target && !target.hidden && form.contains(target))
                target.focus();
        });
    }, true);
    window.addEventListener('click', (event) => {
        if (!holdDuringPress(event))
            return;
        const target = event.target.closest('button');
        held.push(() => {
            if (target && !target.hidden && form.contains(target))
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
