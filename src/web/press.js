// The press: "Calcola" hands the entry's Latin-1 bytes and the separator to
// the core in a worker (worker.js), which sends back the window operations
// the press makes, or the error to show; the page applies them in order.
// While a press runs, the window takes no input (held.js) and the pointer
// waits.
//
//   page -> worker: {entry: Uint8Array, separatorText: string}
//   worker -> page: {type: 'operation', operation, box, text: Uint8Array} ...
//                   ({type: 'failed', message: string} if the core could
//                   not run), then {type: 'done'}

import {entry, form} from './controls.js';
import {errorBoxIsOpen, showErrorBox} from './errorbox.js';
import {deliverHeld, dropHeld} from './held.js';
import {fromLatin1, latin1Bytes} from './latin1.js';
import {Operation} from './operation.js';
import {announceResults, setEntryText, setResultExplanation, setResultText, setResultVisible} from './results.js';
import {separatorText} from './separator.js';

// The press's state: the worker that runs it, whether one runs, and the
// error it ended with, if any.
const press = {
    worker: null,
    running: false,
    error: null,
};

export function pressIsRunning() {
    return press.running;
}

// Whether the window takes input now: no press runs and no error box is open.
export function windowTakesInput() {
    return !press.running && !errorBoxIsOpen();
}

// No press is asked for during one: every click and key that could ask for
// it comes as held input, after the press (held.js).
export function Button1Click() {
    press.running = true;
    press.error = null;
    document.body.classList.add('busy');
    form.setAttribute('aria-busy', 'true');
    press.worker.postMessage({entry: latin1Bytes(entry.value), separatorText: separatorText()});
}

function applyOperation(message) {
    const text = fromLatin1(message.text);
    switch (message.operation) {
    case Operation.EntryText:
        setEntryText(text);
        break;
    case Operation.ResultShown:
        setResultVisible(message.box, text === '1');
        break;
    case Operation.ResultText:
        setResultText(message.box, text);
        break;
    case Operation.ResultExplanation:
        setResultExplanation(message.box, text);
        break;
    case Operation.Error:
        press.error = text;
        break;
    default:
        break;
    }
}

function finishPress() {
    press.running = false;
    document.body.classList.remove('busy');
    form.removeAttribute('aria-busy');
    if (press.error !== null) {
        // Input held during the press goes with the window under the box.
        dropHeld();
        showErrorBox(press.error);
        return;
    }
    announceResults();
    deliverHeld(windowTakesInput);
}

export function startPressWorker() {
    press.worker = new Worker('worker.js');
    press.worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'done')
            finishPress();
        else if (message.type === 'failed')
            // Said as the core's own errors are, in Latin-1.
            press.error = fromLatin1(latin1Bytes(message.message));
        else
            applyOperation(message);
    };
}

// Ends the worker and any press it runs, for good.
export function stopPressWorker() {
    press.worker.terminate();
    press.running = false;
    document.body.classList.remove('busy');
}
