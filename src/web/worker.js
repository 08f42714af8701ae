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

const core = createVarianzaCore();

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
    queue = queue.then(() => core).then((instance) => {
        const buffer = instance._malloc(Math.max(entry.length, 1));
        try {
            instance.HEAPU8.set(entry, buffer);
            instance._varianza_press(buffer, entry.length, separatorFor(instance, separatorText));
        } finally {
            instance._free(buffer);
        }
    }).catch((error) => {
        // The core could not be loaded, or stopped inside (a trap, no memory
        // left): the page says it in the error box, as any error.
        self.postMessage({type: 'failed', message: String(error)});
    }).then(() => {
        self.postMessage({type: 'done'});
    });
};
