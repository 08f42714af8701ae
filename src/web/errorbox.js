// The error box: the application's title as caption, the message with a
// period appended, a stop sign and OK, modal over the window. Closed, it
// gives the focus back to the control that had it.

import {$} from './controls.js';

// The application's title, the error box's caption, as the desktop
// program's executable name gives it.
const kApplicationTitle = 'Varianza';

const errorBox = $('ErrorBox');
let focusBeforeBox = null;
let boxesShown = 0;
const closedHandlers = [];

export function showErrorBox(message) {
    ++boxesShown;
    focusBeforeBox = document.activeElement;
    $('ErrorTitle').textContent = kApplicationTitle;
    $('ErrorText').textContent = `${message}.`;
    errorBox.showModal();
    $('ErrorOk').focus();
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

$('ErrorOk').addEventListener('click', () => errorBox.close());
errorBox.addEventListener('close', () => {
    // The control that had the focus has it again.
    if (focusBeforeBox && focusBeforeBox !== document.body && !focusBeforeBox.hidden)
        focusBeforeBox.focus();
    focusBeforeBox = null;
    for (const handler of closedHandlers)
        handler();
});
