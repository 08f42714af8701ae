'use strict';
// When the page's own modules cannot run (a file missing or damaged, a first
// visit cut off), nothing of the window answers: this small script, apart
// from them, then says so in the error box, as the window says that the core
// cannot be loaded, and lets "Calcola" say it again and "Esci" end the
// program. The modules, once started, mark the page (varianza.js).

(() => {
    const $ = (id) => document.getElementById(id);

    function showBox() {
        const box = $('ErrorBox');
        if (box.open)
            return;
        $('ErrorText').textContent = `${box.dataset.loadFault}.`;
        // Shown as errorbox.js shows it, over its shade, and for the same reason.
        box.show();
        $('ErrorOk').focus();
    }

    window.addEventListener('DOMContentLoaded', () => {
        if (document.documentElement.hasAttribute('data-started'))
            return;
        const box = $('ErrorBox');
        $('ErrorOk').addEventListener('click', () => box.close());
        box.addEventListener('keydown', (event) => {
            if (event.key === 'Tab') {
                event.preventDefault();
                $('ErrorOk').focus();
            }
        });
        $('Button1').addEventListener('click', showBox);
        $('Button2').addEventListener('click', () => {
            window.close();
            $('viewport').hidden = true;
            $('Ended').hidden = false;
            $('Restart').focus();
        });
        $('Restart').addEventListener('click', () => window.location.reload());
        showBox();
    });
})();
