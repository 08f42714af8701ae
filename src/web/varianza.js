// The window in the page: the same controls, keys and error box as the
// desktop's, and the same press. The page computes nothing: the core runs
// each press in a worker (press.js). This module starts the page; each
// concern is a module of its own:
//
//   controls.js   the window's controls by name, the tab order
//   results.js    the press's window operations, tooltips, the announcement
//   errorbox.js   the error box
//   press.js      "Calcola": the press in the worker and its state
//   held.js       input held during a press and delivered after it
//   keyboard.js   Tab, the arrow keys, a held key done afterwards
//   esci.js       "Esci"
//   spoken.js     notation in words; latin1.js, separator.js, operation.js
//                 (made by the build from operation.h)

import {$, calculate, entry, kResultBoxes, quit} from './controls.js';
import {onErrorBoxClosed} from './errorbox.js';
import {Button2Click} from './esci.js';
import {deliverHeld, holdInputWhile} from './held.js';
import {answerKeys} from './keyboard.js';
import {Button1Click, pressIsRunning, startPressWorker, windowTakesInput} from './press.js';
import {Edit1Change, setResultExplanation} from './results.js';

startPressWorker();
onErrorBoxClosed(() => deliverHeld(windowTakesInput));
holdInputWhile(pressIsRunning);
answerKeys();

entry.addEventListener('input', Edit1Change);
calculate.addEventListener('click', Button1Click);
quit.addEventListener('click', Button2Click);
kResultBoxes.forEach((id, index) => {
    // A text of the user's own is no longer the result explained.
    $(id).addEventListener('input', () => setResultExplanation(index, ''));
    $(id).addEventListener('blur', () => $(id).setSelectionRange(0, 0));
});

// The whole window on a narrow screen: scaled down as one, never up.
function fitWindow() {
    const scale = Math.min(1, document.documentElement.clientWidth / 510, window.innerHeight / 414);
    document.documentElement.style.setProperty('--scale', String(scale));
}
window.addEventListener('resize', fitWindow);
fitWindow();

entry.focus();

if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
