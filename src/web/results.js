// The window operations of a press -- write the entry, show or hide a result
// box, write a result box and its explanation -- and what follows from them:
// each result box's tooltip and fitted width, and the results said once
// after a press.

import {$, calculate, entry, kResultBoxes} from './controls.js';
import {spokenForm} from './spoken.js';

const results = $('results');
const calculateDescription = $('Button1Description');
// What "Calcola" is to be described by once the focus has left it.
let pendingDescription = null;
const explanations = ['', '', ''];

function resultBox(index) {
    return $(kResultBoxes[index]);
}

// The entry's change: the results no longer belong to it.
export function Edit1Change() {
    for (let i = 0; i < kResultBoxes.length; ++i)
        setResultVisible(i, false);
}

export function setEntryText(text) {
    entry.value = text;
    entry.setSelectionRange(0, 0);
    Edit1Change();
}

export function setResultVisible(index, visible) {
    const box = resultBox(index);
    if (box.hidden !== visible)
        return;
    box.hidden = !visible;
    if (!visible) {
        // Hidden results are stale: nothing may describe or announce them.
        setResultExplanation(index, '');
        results.textContent = '';
        describeCalculate('');
    }
}

// "Calcola" is described by the results too, for whoever comes back to it.
// A screen reader says at once a new description of the control that has
// the focus (Orca does with Chromium), which would say the results a second
// time after the live region: while "Calcola" has the focus, its
// description changes when the focus leaves it.
function describeCalculate(text) {
    if (document.activeElement === calculate) {
        pendingDescription = text;
        return;
    }
    pendingDescription = null;
    calculateDescription.textContent = text;
}

calculate.addEventListener('blur', () => {
    if (pendingDescription !== null)
        calculateDescription.textContent = pendingDescription;
    pendingDescription = null;
});

// The widest a result box grows for a long result: to the right edge of the
// window's controls (Label11's, the rightmost), where nothing stands beside
// it; beyond that its font shrinks, as on the desktop.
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

export function setResultText(index, text) {
    const box = resultBox(index);
    box.value = text;
    fitResult(box);
    box.setSelectionRange(0, 0);
    box.scrollLeft = 0;
    updateTooltip(index);
}

export function setResultExplanation(index, text) {
    explanations[index] = text;
    $(`Explanation${index + 2}`).textContent = spokenForm(text);
    updateTooltip(index);
}

// The tooltip: the box's text, and under it what the result means.
function updateTooltip(index) {
    const box = resultBox(index);
    box.title = explanations[index] ? `${box.value}\n${explanations[index]}` : box.value;
}

export function announceResults() {
    const parts = kResultBoxes.map((id) => `${$(id).getAttribute('aria-label')} ${$(id).value}`);
    // Said again after each press, even when the words are the same: the
    // region is emptied first and filled a moment later, unless input held
    // during the press has hidden the results by then.
    results.textContent = '';
    setTimeout(() => {
        if (kResultBoxes.every((id) => !$(id).hidden)) {
            results.textContent = parts.join(', ');
            describeCalculate(parts.join(', '));
        }
    }, 0);
}
