// "Esci": ending the program. The tab closes where the browser lets a page
// close it (a window it opened, an installed page's window); elsewhere the
// window gives way to a note that the program has ended, with a button that
// starts it again.

import {$} from './controls.js';
import {dropHeld} from './held.js';
import {stopPressWorker} from './press.js';
import {kWindow} from './window.js';

export function Button2Click() {
    stopPressWorker();
    dropHeld();
    window.close();
    $('viewport').hidden = true;
    $('Ended').hidden = false;
    document.title = `${kWindow.caption} (${kWindow.words.endedCaption})`;
    $('Restart').focus();
}

$('Restart').addEventListener('click', () => window.location.reload());
