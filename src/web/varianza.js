'use strict';
// The window in the page: the same controls, keys and error box as the
// desktop's, and the same press. The page computes nothing: a press hands
// the entry's Latin-1 bytes and the separator to the core in a worker
// (worker.js), which sends back the window operations the press makes --
// write the entry, show or hide a result box, write a result box and its
// explanation -- or the error to show; the page applies them in order.
//
// Like the desktop's window while a press runs, the page takes no input
// then: keys, clicks and pastes are held and take effect after the press,
// in the order they came, and the pointer waits.

(() => {
    const $ = (id) => document.getElementById(id);

    // The application's title, the error box's caption, as the desktop
    // program's executable name gives it.
    const kApplicationTitle = 'Varianza';
    const kResultBoxes = ['Edit2', 'Edit3', 'Edit4'];
    const kTabOrder = ['Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1', 'Button2'];
    // The window operations of core.cpp.
    const Operation = {EntryText: 1, ResultShown: 2, ResultText: 3, ResultExplanation: 4, Error: 5};

    // A text as the desktop program hands it to the core: Latin-1 bytes, each
    // character outside Latin-1 (each half of a surrogate pair) a '?'.
    function latin1Bytes(text) {
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) {
            const code = text.charCodeAt(i);
            bytes[i] = code > 0xff ? 0x3f : code;
        }
        return bytes;
    }

    function fromLatin1(bytes) {
        let text = '';
        for (const byte of bytes)
            text += String.fromCharCode(byte);
        return text;
    }

    // The decimal separator of the browser's language, as that language
    // writes it; the core's rule (worker.js) decides whether it is usable.
    function separatorText() {
        try {
            const parts = new Intl.NumberFormat(navigator.language).formatToParts(0.5);
            const decimal = parts.find((part) => part.type === 'decimal');
            return decimal ? decimal.value : '';
        } catch (error) {
            return '';
        }
    }

    // Notation said in words, as the desktop gives it to a screen reader:
    // "M(X^2)" is "M di X al quadrato", "2E-5" "2 per 10 alla meno 5". The
    // desktop's rules (src/ui/spoken.cpp) in JavaScript; both are tested on
    // the same cases, tests/spoken_cases.json, so one changed alone fails.
    // A word character is an ASCII letter, digit or '_' and a space an ASCII
    // one, as in the desktop's expressions: JavaScript's \w and \b are
    // those, its \s would take a no-break space too.
    const kSpokenRewrites = [
        [/\b([A-Z])\((\w+)\)(?:\^2|²)/gu, 'il quadrato di $1 di $2'],
        [/\b([A-Z])\((\w+(?:\^2|²)?)\)/gu, '$1 di $2'],
        [/(\d)E-(\d+)/gu, '$1 per 10 alla meno $2'],
        [/(\d)E\+?(\d+)/gu, '$1 per 10 alla $2'],
        [/\(([^()]*)\)[\t-\r ]*\/[\t-\r ]*/gu, '$1, fratto '],
        [/[\t-\r ]*\/[\t-\r ]*(?=[A-Za-z])/gu, ' fratto '],
        [/(?:\^2|²)/gu, ' al quadrato'],
        [/\^/gu, ' alla '],
        [/[\t-\r ]*<[\t-\r ]*/gu, ' minore di '],
        [/[\t-\r ]*>[\t-\r ]*/gu, ' maggiore di '],
        [/[\t-\r ]*=[\t-\r ]*$/gu, ''],
        [/[\t-\r ]*=[\t-\r ]*/gu, ' uguale a '],
        [/(?<=[\w)])[\t-\r ]*-[\t-\r ]*(?=[\w(])/gu, ' meno '],
        [/-(?=\d)/gu, 'meno '],
        [/[\t-\r ]*[;:](?=[\t-\r ]|$)/gu, ','],
        [/[\t-\r ]*\(([^()]*)\)/gu, ', $1, '],
        [/(^|[.!?\n])[ ,]*,/gu, '$1 '],
        [/[ ,]*,[ ,]*(?=[.!?\n]|$)/gu, ''],
        [/[ ,]*,[ ,]+/gu, ', '],
        [/ +(?=\n|$)|(?<=^|\n) +| (?= )/gu, ''],
    ];
    function spokenForm(notation) {
        return kSpokenRewrites.reduce((text, [pattern, replacement]) => text.replace(pattern, replacement), notation);
    }
    // Open to the page's tests, which hold these words to the desktop's on
    // one table of cases (tests/spoken_cases.json).
    window.varianza = Object.freeze({spokenForm});

    const form = $('Form1');
    const entry = $('Edit1');
    const calculate = $('Button1');
    const quit = $('Button2');
    const results = $('results');
    const errorBox = $('ErrorBox');

    // ---- The window's handlers and operations ----

    function resultBox(index) {
        return $(kResultBoxes[index]);
    }

    function Edit1Change() {
        for (let i = 0; i < kResultBoxes.length; ++i)
            setResultVisible(i, false);
    }

    function setEntryText(text) {
        entry.value = text;
        entry.setSelectionRange(0, 0);
        Edit1Change();
    }

    function setResultVisible(index, visible) {
        const box = resultBox(index);
        if (box.hidden !== visible)
            return;
        box.hidden = !visible;
        if (!visible) {
            // Hidden results are stale: nothing may describe or announce them.
            setResultExplanation(index, '');
            results.textContent = '';
        }
    }

    // The widest a result box grows for a long result: to the window's
    // right edge, where nothing stands beside it; beyond that its font
    // shrinks, as on the desktop.
    const kRightLimit = 498;
    const measuring = document.createElement('canvas').getContext('2d');
    function fitResult(box) {
        const style = getComputedStyle(box);
        const left = box.offsetLeft;
        const laidOut = 73;
        const frame = 4;
        const widest = kRightLimit - left;
        let size = 19;
        let width = 0;
        for (;;) {
            measuring.font = `${style.fontStyle} ${style.fontWeight} ${size}px ${style.fontFamily}`;
            width = Math.round(measuring.measureText(box.value).width) + frame;
            if (width <= widest || size <= 1)
                break;
            --size;
        }
        box.style.fontSize = `${size}px`;
        box.style.width = `${Math.min(Math.max(width, laidOut), widest)}px`;
    }

    function setResultText(index, text) {
        const box = resultBox(index);
        box.value = text;
        fitResult(box);
        box.setSelectionRange(0, 0);
        box.scrollLeft = 0;
        updateTooltip(index);
    }

    const explanations = ['', '', ''];
    function setResultExplanation(index, text) {
        explanations[index] = text;
        $(`Explanation${index + 2}`).textContent = spokenForm(text);
        updateTooltip(index);
    }

    // The tooltip: the box's text, and under it what the result means.
    function updateTooltip(index) {
        const box = resultBox(index);
        box.title = explanations[index] ? `${box.value}\n${explanations[index]}` : box.value;
    }

    function announceResults() {
        const parts = kResultBoxes.map((id) => `${$(id).getAttribute('aria-label')} ${$(id).value}`);
        // Said again after each press, even when the words are the same: the
        // region is emptied first and filled a moment later, unless input
        // held during the press has hidden the results by then.
        results.textContent = '';
        setTimeout(() => {
            if (kResultBoxes.every((id) => !$(id).hidden))
                results.textContent = parts.join(', ');
        }, 0);
    }

    // ---- The error box ----

    let focusBeforeBox = null;
    let boxesShown = 0;
    function showErrorBox(message) {
        ++boxesShown;
        focusBeforeBox = document.activeElement;
        $('ErrorTitle').textContent = kApplicationTitle;
        $('ErrorText').textContent = `${message}.`;
        errorBox.showModal();
        $('ErrorOk').focus();
    }
    $('ErrorOk').addEventListener('click', () => errorBox.close());
    errorBox.addEventListener('close', () => {
        // The control that had the focus has it again.
        if (focusBeforeBox && focusBeforeBox !== document.body && !focusBeforeBox.hidden)
            focusBeforeBox.focus();
        focusBeforeBox = null;
        deliverHeld();
    });

    // ---- The press ----

    const worker = new Worker('worker.js');
    let running = false;
    let pressError = null;
    const held = [];

    function Button1Click() {
        // A press asked for during a press waits its turn.
        if (running) {
            held.push(Button1Click);
            return;
        }
        running = true;
        pressError = null;
        document.body.classList.add('busy');
        form.setAttribute('aria-busy', 'true');
        worker.postMessage({entry: latin1Bytes(entry.value), separatorText: separatorText()});
    }

    worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'done') {
            finishPress();
            return;
        }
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
            pressError = text;
            break;
        default:
            break;
        }
    };

    function finishPress() {
        running = false;
        document.body.classList.remove('busy');
        form.removeAttribute('aria-busy');
        if (pressError !== null) {
            // Input held during the press goes with the window under the box.
            held.length = 0;
            showErrorBox(pressError);
            return;
        }
        announceResults();
        deliverHeld();
    }

    // Held input, one at a time; a new press, or an error box, stops the
    // delivery: the rest waits for that press like input that comes during
    // it, and input under an error box is dropped, as the desktop's window
    // under its box would not have taken it.
    function deliverHeld() {
        while (!running && !errorBox.open && held.length > 0) {
            const before = boxesShown;
            held.shift()();
            if (boxesShown !== before)
                held.length = 0;
        }
    }

    // ---- The keyboard and the focus ----

    function tabChain() {
        return kTabOrder.map($).filter((control) => !control.hidden);
    }

    // Tab order with wrap-around, hidden boxes skipped; a box entered this
    // way has its text selected.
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
        if ($('viewport').hidden)
            return;
        const target = document.activeElement;
        const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
        if (event.key === 'Tab' && plain) {
            event.preventDefault();
            moveFocus(!event.shiftKey);
            return;
        }
        if (target instanceof HTMLButtonElement && form.contains(target) && plain && !event.shiftKey) {
            const direction = {ArrowRight: true, ArrowDown: true, ArrowLeft: false, ArrowUp: false}[event.key];
            if (direction !== undefined) {
                event.preventDefault();
                moveFocus(direction);
            }
        }
    }

    // A key held during a press, done now as the browser would have done it.
    function replayKey(event) {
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
        } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight' || event.key === 'Home'
            || event.key === 'End') {
            const caret = {ArrowLeft: start === end ? Math.max(start - 1, 0) : start,
                ArrowRight: start === end ? Math.min(end + 1, text.length) : end, Home: 0, End: text.length}[event.key];
            target.setSelectionRange(caret, caret);
        } else if (event.key === 'a' && (event.ctrlKey || event.metaKey) && !event.altKey) {
            target.select();
        }
    }

    function editText(box, inserted, start, end) {
        if (inserted === '' && start === end)
            return;
        box.setRangeText(inserted, start, end, 'end');
        box.dispatchEvent(new Event('input', {bubbles: true}));
    }

    // ---- Input during a press ----

    function holdDuringPress(event) {
        if (!running)
            return false;
        event.preventDefault();
        event.stopImmediatePropagation();
        return true;
    }

    window.addEventListener('keydown', (event) => {
        if (errorBox.open)
            return;
        if (holdDuringPress(event)) {
            const copy = {key: event.key, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, altKey: event.altKey,
                metaKey: event.metaKey};
            held.push(() => replayKey(copy));
            return;
        }
        keyInWindow(event);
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

    // ---- "Esci" ----

    // Ending the program: the tab closes where the browser lets a page close
    // it (a window it opened, an installed page's window); elsewhere the
    // window gives way to a note that the program has ended, with a button
    // that starts it again.
    function Button2Click() {
        worker.terminate();
        running = false;
        held.length = 0;
        document.body.classList.remove('busy');
        window.close();
        $('viewport').hidden = true;
        $('Ended').hidden = false;
        document.title = 'Speranza matematica e varianza (terminato)';
        $('Restart').focus();
    }
    $('Restart').addEventListener('click', () => window.location.reload());

    // ---- Start ----

    entry.addEventListener('input', Edit1Change);
    calculate.addEventListener('click', Button1Click);
    quit.addEventListener('click', Button2Click);
    for (const id of kResultBoxes) {
        // A text of the user's own is no longer the result explained.
        $(id).addEventListener('input', () => {
            const index = kResultBoxes.indexOf(id);
            setResultExplanation(index, '');
        });
        $(id).addEventListener('blur', () => $(id).setSelectionRange(0, 0));
    }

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
})();
