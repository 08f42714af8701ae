// The window in the page: the same controls, keys and error box as the
// desktop's, and the same press. The page computes nothing: the core runs
// each press in a worker (press.js). This module starts the page; each
// concern is a module of its own:
//
//   controls.js   the window's controls by name, as the window's
//                 description has them (window.js, made by the build from
//                 src/window.json), the tab order
//   results.js    the press's window operations, tooltips, the announcement
//   errorbox.js   the error box
//   press.js      "Calcola": the press in the worker and its state
//   held.js       input held during a press and delivered after it
//   keyboard.js   Tab, the arrow keys, a held key done afterwards
//   esci.js       "Esci"
//   pointer.js    clicks on captions, a touch screen's tooltips and hit areas
//   progress.js   a long press's progress where no pointer hovers
//   spoken.js     notation in words; latin1.js, separator.js, operation.js
//                 (made by the build from operation.h)

import {$, calculateButton, entry, kControls, kResultBoxes, quitButton} from './controls.js';
import {answerErrorBox, onErrorBoxClosed} from './errorbox.js';
import {answerRestart, Button2Click} from './esci.js';
import {deliverHeld, holdInputWhile} from './held.js';
import {answerKeys} from './keyboard.js';
import {answerPointer} from './pointer.js';
import {Button1Click, entryMayBeReplaced, pressIsRunning, startPressWorker, windowTakesInput} from './press.js';
import {answerResults, Edit1Change, setResultExplanation} from './results.js';
import {spokenForm} from './spoken.js';
import {kWindow} from './window.js';

// The captions and the boxes' names in words, as the desktop gives them to
// a screen reader; "Calcola" is described by the results it writes.
for (const control of kControls.values()) {
    if (control.kind === 'label')
        $(control.name).querySelector('.spoken').textContent = spokenForm(control.caption);
    else if (control.spokenName)
        $(control.name).setAttribute('aria-label', spokenForm(control.spokenName));
}
calculateButton.setAttribute('aria-describedby', 'Button1Description');

// The window's listeners, in the order in which they hear an event. The
// error box first: while it is open, it keeps every key and click from the
// rest. Then the holding of input during a press, before the window's own
// keys, which a held key must not reach. The modules install nothing of
// their own when they are imported.
answerErrorBox();
startPressWorker();
onErrorBoxClosed(() => deliverHeld(windowTakesInput));
holdInputWhile(pressIsRunning, entryMayBeReplaced);
answerKeys();
answerPointer();
answerResults();
answerRestart();

entry.addEventListener('input', Edit1Change);
calculateButton.addEventListener('click', Button1Click);
quitButton.addEventListener('click', Button2Click);
kResultBoxes.forEach((id, index) => {
    // A text of the user's own is no longer the result explained.
    $(id).addEventListener('input', () => setResultExplanation(index, ''));
    $(id).addEventListener('blur', () => $(id).setSelectionRange(0, 0));
});

// The whole window on a narrow screen: scaled down as one, never up.
function fitWindow() {
    const [width, height] = kWindow.clientSize;
    const scale = Math.min(1, document.documentElement.clientWidth / width, window.innerHeight / height);
    document.documentElement.style.setProperty('--scale', String(scale));
}
window.addEventListener('resize', fitWindow);
fitWindow();

entry.focus();

// The window answers: loadfault.js need not speak for it.
document.documentElement.setAttribute('data-started', '');

if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
