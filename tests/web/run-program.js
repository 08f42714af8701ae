'use strict';
// Runs one of the core's command-line programs built for the browser (the
// press table, the press timer), named by the page's query, in this page,
// and keeps its standard output as the bytes it wrote: window.programOutput
// is that output in base64 once the program has ended, window.programError
// what went wrong if it did not run.
//
//   program.html?press-table      program.html?press-timer
window.addEventListener('error', (event) => {
    window.programError = String(event.message);
});
window.addEventListener('load', () => {
    const name = window.location.search.slice(1);
    if (!/^[a-z-]+$/.test(name)) {
        window.programError = `no program "${name}"`;
        return;
    }
    const bytes = [];
    const script = document.createElement('script');
    script.src = `${name}.js`;
    script.onerror = () => {
        window.programError = `${name}.js did not load`;
    };
    script.onload = () => {
        createProgram({
            // Byte by byte: emscripten's console output would decode them.
            preRun: [(module) => module.FS.init(null,
                         (byte) => {
                             if (byte !== null)
                                 bytes.push(byte & 0xff);
                         },
                         null)],
            // The program's end, after its output has been flushed.
            onExit: () => {
                let binary = '';
                for (const byte of bytes)
                    binary += String.fromCharCode(byte);
                window.programOutput = btoa(binary);
            },
        }).catch((error) => {
            window.programError = String(error);
        });
    };
    document.head.appendChild(script);
});
