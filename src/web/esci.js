// "Esci": ending the program. The tab closes where the browser lets a page
// close it (a window it opened, an installed page's window); elsewhere the
// window gives way to a note that the program has ended, with a button that
// starts it again.

import {$} from './controls.js';
import {dropHeld} from './held.js';
import {stopPressWorker} from './press.js';
import {kWindow} from './window.js';

let ended = false;

export function Button2Click() {
    ended = true;
    stopPressWorker();
    dropHeld();
    window.close();
    $('viewport').hidden = true;
    $('Ended').hidden = false;
    document.title = `${kWindow.caption} (${kWindow.words.endedCaption})`;
    $('Restart').focus();
}

// Whether "Esci" has ended the program: the window is gone and answers
// nothing.
export function programHasEnded() {
    return ended;
}

// The ended note's button.
export function answerRestart() {
    $('Restart').addEventListener('click', () => window.location.reload());
}
