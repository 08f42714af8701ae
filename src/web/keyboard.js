// The keyboard and the focus: Tab's order with wrap-around, the arrow keys
// between the buttons, and a key held during a press done afterwards.

import {$, form, kTabOrder} from './controls.js';
import {errorBoxIsOpen} from './errorbox.js';
import {programHasEnded} from './esci.js';

function tabChain() {
    return kTabOrder.map($).filter((control) => !control.hidden);
}

// Tab order with wrap-around, hidden boxes skipped; a box entered this way
// has its text selected.
function moveFocus(forward) {
    const chain = tabChain();
    const at = chain.indexOf(document.activeElement);
    let next;
    if (at < 0)
        next = forward ? chain[0] : chain[chain.length - 1];
    else
        next = chain[(at + (forward ? 1 : chain.length - 1)) % chain.length];
    next.focus();
    if (next instanceof HTMLInputElement)
        next.select();
}

// What a key does in the window, outside a press.
function keyInWindow(event) {
    if (programHasEnded())
        return;
    const target = document.activeElement;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === 'Tab' && plain) {
        event.preventDefault();
        moveFocus(!event.shiftKey);
        return;
    }
    // Up and Down move nothing in a box, as in the desktop's one-line boxes
    // (a browser moves the caret to the start or the end).
    if (target instanceof HTMLInputElement && form.contains(target)
        && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
        event.preventDefault();
        return;
    }
    // On a button the arrows move the focus with Shift or Ctrl held too, as
    // the desktop's buttons do.
    if (target instanceof HTMLButtonElement && form.contains(target) && !event.altKey && !event.metaKey) {
        const direction = {ArrowRight: true, ArrowDown: true, ArrowLeft: false, ArrowUp: false}[event.key];
        if (direction !== undefined) {
            event.preventDefault();
            moveFocus(direction);
        }
    }
}

// A key held during a press (after something the window holds: held.js),
// done now: the keys the window answers -- Tab, a button's Enter, Space and
// arrows, and in a box a character, Backspace, Delete, Ctrl+A and the
// caret's Left, Right, Home and End, with Shift extending the selection
// (with Ctrl they move by a character, not a word). Any other key held is
// dropped.
export function replayKey(event) {
    const target = document.activeElement;
    if (!form.contains(target) && target !== document.body)
        return;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === 'Tab' && plain) {
        moveFocus(!event.shiftKey);
        return;
    }
    if (target instanceof HTMLButtonElement) {
        if ((event.key === 'Enter' || event.key === ' ') && plain) {
            target.click();
            return;
        }
        keyInWindow({...event, key: event.key, preventDefault() {}});
        return;
    }
    if (!(target instanceof HTMLInputElement))
        return;
    let start = target.selectionStart;
    let end = target.selectionEnd;
    const text = target.value;
    if (event.key.length === 1 && plain || event.key.length === 2 && plain && event.key.codePointAt(0) > 0xffff) {
        editText(target, event.key, start, end);
    } else if (event.key === 'Backspace' && plain) {
        if (start === end && start > 0)
            --start;
        editText(target, '', start, end);
    } else if (event.key === 'Delete' && plain) {
        if (start === end && end < text.length)
            ++end;
        editText(target, '', start, end);
    } else if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight' || event.key === 'Home' || event.key === 'End')
        && event.shiftKey) {
        // The selection's moving end goes, its anchor stays.
        const backward = target.selectionDirection === 'backward';
        const anchor = backward ? end : start;
        const moving = backward ? start : end;
        const to = {
            ArrowLeft: Math.max(moving - 1, 0),
            ArrowRight: Math.min(moving + 1, text.length),
            Home: 0,
            End: text.length
        }[event.key];
        target.setSelectionRange(Math.min(anchor, to), Math.max(anchor, to), to < anchor ? 'backward' : 'forward');
    } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight' || event.key === 'Home' || event.key === 'End') {
        const caret = {
            ArrowLeft: start === end ? Math.max(start - 1, 0) : start,
            ArrowRight: start === end ? Math.min(end + 1, text.length) : end,
            Home: 0,
            End: text.length
        }[event.key];
        target.setSelectionRange(caret, caret);
    } else if (event.key === 'a' && (event.ctrlKey || event.metaKey) && !event.altKey) {
        target.select();
    }
}

// Replaces a box's text from `start` to `end` with `inserted`, as typing
// would: the caret after it, and an input event.
export function editText(box, inserted, start, end) {
    if (inserted === '' && start === end)
        return;
    box.setRangeText(inserted, start, end, 'end');
    box.dispatchEvent(new Event('input', {bubbles: true}));
}

// The window's keys, outside a press and an error box.
export function answerKeys() {
    window.addEventListener('keydown', (event) => {
        if (!errorBoxIsOpen())
            keyInWindow(event);
    }, true);
    // Pasting nothing where nothing is selected is no edit on the desktop:
    // its box is not changed, and the results stay. A browser would call it
    // an input all the same.
    document.addEventListener('paste', (event) => {
        const box = event.target;
        if (box instanceof HTMLInputElement && box.selectionStart === box.selectionEnd && event.clipboardData
            && event.clipboardData.getData('text/plain') === '')
            event.preventDefault();
    });
}
