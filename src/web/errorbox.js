// The error box: the application's title as caption, the message with a
// period appended, a stop sign and OK, modal over the window. Closed, it
// gives the focus back to the control that had it.

import {$} from './controls.js';
import {kWindow} from './window.js';

// The application's title, the error box's caption, as the desktop
// program's executable name gives it.
const kApplicationTitle = kWindow.title;

const errorBox = $('ErrorBox');
const ok = $('ErrorOk');
let focusBeforeBox = null;
let boxesShown = 0;
let spaceDown = false;
const closedHandlers = [];

export function showErrorBox(message) {
    ++boxesShown;
    spaceDown = false;
    focusBeforeBox = document.activeElement;
    $('ErrorTitle').textContent = kApplicationTitle;
    $('ErrorText').textContent = `${message}.`;
    // Not showModal(): a modal dialog takes the page out of the
    // accessibility tree in the moment the focus moves into it, and a screen
    // reader that loses the control it was on follows the focus into the box
    // without a word, saying only "OK". Shown as a plain dialog over its own
    // shade (varianza.css), the box is as modal to the hand as before (the
    // handlers below, the shade) and to the screen reader (aria-modal), and
    // the focus's move is heard with the box's caption and message.
    errorBox.show();
    ok.focus();
}

export function errorBoxIsOpen() {
    return errorBox.open;
}

// How many error boxes have been shown so far: whoever delivers input can
// tell whether that input led to one.
export function errorBoxesShown() {
    return boxesShown;
}

// Calls `handler` each time the box has closed and the focus is back.
export function onErrorBoxClosed(handler) {
    closedHandlers.push(handler);
}

// The desktop's box has one button, which keeps the focus while the box is
// open: Tab and Shift+Tab leave it there, a click on the box or beside it
// takes it nowhere, and the window under the box takes nothing. Enter, Space
// and Escape close it (Space when it comes up, as a button is pressed), and
// nothing else of theirs reaches the window. Installed before any other
// listener of the window's (varianza.js), so that it is the first to hear
// each key and click, and keeps them from the rest while the box is open.
export function answerErrorBox() {
    ok.addEventListener('click', () => errorBox.close());
    window.addEventListener('keydown', (event) => {
        if (!errorBox.open)
            return;
        event.preventDefault();
        event.stopImmediatePropagation();
        ok.focus();
        if (event.key === 'Enter' || event.key === 'Escape')
            errorBox.close();
        else if (event.key === ' ')
            spaceDown = true;
    }, true);
    window.addEventListener('keyup', (event) => {
        if (!errorBox.open)
            return;
        event.preventDefault();
        event.stopImmediatePropagation();
        if (event.key === ' ' && spaceDown)
            errorBox.close();
    }, true);
    for (const type of ['mousedown', 'pointerdown', 'touchstart'])
        window.addEventListener(type, (event) => {
            if (errorBox.open && event.target !== ok) {
                event.preventDefault();
                ok.focus();
            }
        }, {capture: true, passive: false});
    window.addEventListener('focusin', () => {
        if (errorBox.open && document.activeElement !== ok)
            ok.focus();
    }, true);
    errorBox.addEventListener('cancel', (event) => {
        // Escape is answered above; the browser's own closing is not waited for.
        event.preventDefault();
    });
    errorBox.addEventListener('close', () => {
        // The control that had the focus has it again.
        if (focusBeforeBox && focusBeforeBox !== document.body && !focusBeforeBox.hidden)
            focusBeforeBox.focus();
        focusBeforeBox = null;
        for (const handler of closedHandlers)
            handler();
    });
}
