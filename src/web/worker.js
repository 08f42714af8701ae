'use strict';
// The page's press, away from the page: the core in WebAssembly runs one
// press at a time for the entry's Latin-1 bytes and the separator, and each
// window operation it makes comes back to the page as a message at once.
//
// The messages are those press.js describes; the operations' numbers are
// the core's (operation.h), which this script passes on unread.

importScripts('varianza-core.js');

// Called by the core for each window operation (core.cpp).
self.postWindowOperation = (operation, box, text) => {
    self.postMessage({type: 'operation', operation, box, text});
};

// Called by the core a few hundred times a press with the terms summed and
// the terms it expects to sum (core.cpp); passed on to the page at most ten
// times a second.
const kProgressSpacing = 100;
let lastProgress = -Infinity;
self.postPressProgress = (done, expected) => {
    const now = performance.now();
    if (now - lastProgress < kProgressSpacing)
        return;
    lastProgress = now;
    self.postMessage({type: 'progress', done, expected});
};

const core = createVarianzaCore();
function sayLoadFault() {
    self.postMessage({type: 'failed', stage: 'load'});
}
// A core that cannot be loaded is said at once, before any press asks for
// it, and again by each press.
core.catch(sayLoadFault);

// The desktop's rule: the language's separator when it is one Latin-1
// character the number syntax does not use, else '.'.
function separatorFor(instance, text) {
    if (text.length === 1) {
        const code = text.charCodeAt(0);
        if (code <= 0xff && instance._varianza_separator_is_usable(code))
            return code;
    }
    return '.'.charCodeAt(0);
}

let queue = Promise.resolve();
self.onmessage = (event) => {
    const {entry, separatorText} = event.data;
    queue = queue
                .then(() => core.catch(() => {
                    sayLoadFault();
                    return null;
                }))
                .then((instance) => {
                    if (instance === null)
                        return;
                    const buffer = instance._malloc(Math.max(entry.length, 1));
                    try {
                        instance.HEAPU8.set(entry, buffer);
                        instance._varianza_press(buffer, entry.length, separatorFor(instance, separatorText));
                    } finally {
                        instance._free(buffer);
                    }
                })
                .catch(() => {
                    // The core stopped inside (a trap, no memory left): the page says it
                    // in the error box, as any error.
                    self.postMessage({type: 'failed', stage: 'press'});
                })
                .then(() => {
                    self.postMessage({type: 'done'});
                });
};
