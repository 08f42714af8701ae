// How far a long press has come, where no pointer hovers (a touch screen):
// there the wait pointer is never seen, so a press still running after about
// a second shows a bar with its progress, over the strip of the window below
// its last label, where no control stands; it goes when the press ends.

import {$} from './controls.js';
import {kWindow} from './window.js';

const kDelay = 1000;
const noHover = window.matchMedia('(hover: none)');
const bar = $('Progress');
let timer = null;
let fraction = 0;

function draw() {
    const percent = Math.max(0, Math.min(99, Math.floor(fraction * 100)));
    bar.style.setProperty('--done', `${percent}%`);
    bar.setAttribute('aria-valuenow', String(percent));
    bar.querySelector('.text').textContent = `${kWindow.words.progress}: ${percent}%`;
}

export function startProgress() {
    fraction = 0;
    clearTimeout(timer);
    timer = setTimeout(() => {
        timer = null;
        if (noHover.matches) {
            draw();
            bar.hidden = false;
        }
    }, kDelay);
}

// The share of the press done, from 0 to 1.
export function showProgress(done) {
    fraction = done;
    if (!bar.hidden)
        draw();
}

export function hideProgress() {
    clearTimeout(timer);
    timer = null;
    bar.hidden = true;
}
