// The press: "Calcola" hands the entry's Latin-1 bytes and the separator to
// the core in a worker (worker.js), which sends back the window operations
// the press makes, or the error to show; the page applies them in order.
// While a press runs the pointer waits, and the browser goes on editing the
// boxes (held.js): the press keeps its own view of the window, as the
// desktop's press has the window to itself until it ends.
//
//   page -> worker: {entry: Uint8Array, separatorText: string}
//   worker -> page: {type: 'operation', operation, box, text: Uint8Array} ...
//                   {type: 'progress', done, expected} now and then while
//                   the core sums (terms summed, terms expected),
//                   then {type: 'done'};
//                   {type: 'failed', stage: 'load' | 'press'}
//                   when the worker or the core could not be loaded (at
//                   once, before any press) or a press threw inside; the
//                   worker's own loading fault comes as its error event.

import {$, entry, form} from './controls.js';
import {errorBoxIsOpen, showErrorBox} from './errorbox.js';
import {deliverHeld, dropHeld} from './held.js';
import {fromLatin1, latin1Bytes} from './latin1.js';
import {Operation} from './operation.js';
import {hideProgress, showProgress, startProgress} from './progress.js';
import {announceResults, Edit1Change, restoreResults, resultsState, setEntryText, setResultExplanation, setResultPicture, setResultText, setResultVisible} from './results.js';
import {separatorText} from './separator.js';
import {kWindow} from './window.js';

// The core's loading fault and a press that throws, in the error box: not a
// result of the press, but the page's own, in the window's language.
const kLoadFault = $('ErrorBox').dataset.loadFault;
const kPressFault = kWindow.words.pressFault;

// The press's state: the worker that runs it, whether one runs, the error
// it ended with, the result operations it has made (applied when it ends),
// the window as the press left it so far (given back if it fails), whether
// the entry was edited during it, whether the worker has said anything of
// this press yet, and the fault that keeps the core from running at all,
// once known.
const press = {
    worker: null,
    running: false,
    error: null,
    results: [],
    window: null,
    entryEdited: false,
    heard: false,
    fault: null,
};

export function pressIsRunning() {
    return press.running;
}

// Whether a press runs whose entry may still be replaced: the worker has
// said nothing of it yet. The replacement is the press's first operation,
// and the first press waits for the core to load before it makes it; the
// entry's input is held meanwhile (held.js), so that it lands on the
// replaced entry, as on the desktop, and is not written over.
export function entryMayBeReplaced() {
    return press.running && !press.heard;
}

// Whether the window takes input now: no press runs and no error box is open.
export function windowTakesInput() {
    return !press.running && !errorBoxIsOpen();
}

// The entry's text and selection, the result boxes (results.js) and the
// focus.
function windowState() {
    return {
        entry: {
            value: entry.value,
            start: entry.selectionStart,
            end: entry.selectionEnd,
            direction: entry.selectionDirection
        },
        results: resultsState(),
        focus: document.activeElement,
    };
}

function restoreWindow(state) {
    const kept = state.entry;
    if (entry.value !== kept.value)
        entry.value = kept.value;
    entry.setSelectionRange(kept.start, kept.end, kept.direction);
    restoreResults(state.results);
    if (state.focus && state.focus !== document.activeElement && !state.focus.hidden)
        state.focus.focus();
}

// No press is asked for during one: every click and key that could ask for
// it comes as held input, after the press (held.js).
export function Button1Click() {
    if (press.fault !== null) {
        // The core cannot run: said at once, nothing to wait for.
        showErrorBox(press.fault);
        return;
    }
    press.running = true;
    press.error = null;
    press.results = [];
    press.entryEdited = false;
    press.heard = false;
    press.window = windowState();
    document.body.classList.add('busy');
    form.setAttribute('aria-busy', 'true');
    startProgress();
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
    case Operation.ResultPicture:
        setResultPicture(message.box, text);
        break;
    default:
        break;
    }
}

function receiveOperation(message) {
    if (message.operation === Operation.Error) {
        press.error = fromLatin1(message.text);
    } else if (message.operation === Operation.EntryText) {
        // The entry's replacement comes before the core sums: written at
        // once, so that what is typed from now on lands on it, and part of
        // the window the press leaves.
        applyOperation(message);
        press.window = windowState();
        press.entryEdited = false;
    } else {
        // The results come as the press ends, over whatever was typed into
        // their boxes meanwhile, as on the desktop.
        press.results.push(message);
    }
}

function finishPress() {
    press.running = false;
    document.body.classList.remove('busy');
    form.removeAttribute('aria-busy');
    hideProgress();
    if (press.error !== null) {
        // What was typed during the press and what was held go with the
        // window under the box, which the desktop's would never have taken.
        restoreWindow(press.window);
        press.results.forEach(applyOperation);
        dropHeld();
        showErrorBox(press.error);
        return;
    }
    press.results.forEach(applyOperation);
    // An entry edited during the press was edited after it, on the desktop.
    if (press.entryEdited)
        Edit1Change();
    announceResults();
    deliverHeld(windowTakesInput);
}

// The core cannot run: said now if no press waits for it, else as the
// press's error; every press after it says it at once.
function fail(message) {
    if (press.fault !== null)
        return;
    press.fault = message;
    if (press.running) {
        press.error = message;
        finishPress();
    } else if (!errorBoxIsOpen()) {
        showErrorBox(message);
    }
}

export function startPressWorker() {
    entry.addEventListener('input', () => {
        if (press.running)
            press.entryEdited = true;
    });
    try {
        press.worker = new Worker('worker.js');
    } catch (error) {
        fail(kLoadFault);
        return;
    }
    press.worker.onerror = (event) => {
        event.preventDefault();
        fail(kLoadFault);
    };
    press.worker.onmessage = (event) => {
        const message = event.data;
        press.heard = true;
        if (message.type === 'done') {
            if (press.running)
                finishPress();
        } else if (message.type === 'failed') {
            if (message.stage === 'press') {
                press.error = kPressFault;
            } else {
                fail(kLoadFault);
            }
        } else if (message.type === 'progress') {
            showProgress(message.done / message.expected);
        } else {
            receiveOperation(message);
        }
    };
}

// Ends the worker and any press it runs, for good.
export function stopPressWorker() {
    if (press.worker)
        press.worker.terminate();
    press.running = false;
    document.body.classList.remove('busy');
    hideProgress();
}
