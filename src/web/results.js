// The window operations of a press -- write the entry, show or hide a result
// box, write a result box, its explanation and its picture -- and what
// follows from them: each result box's tooltip and fitted width, and the
// results said once after a press.
//
// The tooltip is the desktop's: the box's text, what the result means, and
// under them the picture of how the sum reached it (the core's SVG). It
// comes up on hovering a box, and from the keyboard with Ctrl+F1 in the
// focused box (the desktop's key), which also takes it down, as Escape,
// leaving the box or its losing the focus do. It is decoration to a screen
// reader (aria-hidden): the boxes' descriptions already say its words.

import {$, calculateButton, entry, kControls, kResultBoxes} from './controls.js';
import {spokenForm} from './spoken.js';

const results = $('results');
const calculateDescription = $('Button1Description');
// What "Calcola" is to be described by once the focus has left it.
let pendingDescription = null;
const explanations = kResultBoxes.map(() => '');
const pictures = kResultBoxes.map(() => '');

const tip = document.createElement('div');
tip.id = 'Tip';
tip.className = 'tip';
tip.hidden = true;
tip.setAttribute('aria-hidden', 'true');
const tipWords = document.createElement('div');
tipWords.className = 'tip-words';
const tipPicture = document.createElement('div');
tipPicture.className = 'tip-picture';
tip.append(tipWords, tipPicture);
document.body.append(tip);
let tipIndex = -1;
let hoverTimer = 0;

// How long the pointer rests on a box before its tooltip comes up, as on
// the desktop.
const kHoverDelay = 700;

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
        // Hidden results are stale: nothing may describe, draw or announce them.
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
    if (document.activeElement === calculateButton) {
        pendingDescription = text;
        return;
    }
    pendingDescription = null;
    calculateDescription.textContent = text;
}

// The widest a result box grows for a long result: to the right edge of the
// window's controls (Label11's, the rightmost), where nothing stands beside
// it; beyond that its font shrinks, as on the desktop. Its width is never
// less than the window lays it out with.
const kRightLimit = Math.max(...[...kControls.values()].map(({rect: [left, , width]}) => left + width));
const measuring = document.createElement('canvas').getContext('2d');
function fitResult(box) {
    const {rect: [, , laidOut], font: [laidOutSize]} = kControls.get(box.id);
    const style = getComputedStyle(box);
    const frame = parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const widest = kRightLimit - box.offsetLeft;
    let size = laidOutSize;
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
    // An engine whose box keeps a pixel or two beside its text (WebKit)
    // would clip the last one: the box takes what it lacks.
    const lacking = box.scrollWidth - box.clientWidth;
    if (lacking > 0 && width > laidOut)
        box.style.width = `${Math.min(box.offsetWidth + lacking, widest)}px`;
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
    $(resultBox(index).getAttribute('aria-describedby')).textContent = spokenForm(text);
    // The picture belongs to the explanation's result.
    if (!text)
        pictures[index] = '';
    updateTooltip(index);
}

export function setResultPicture(index, svg) {
    pictures[index] = svg;
    updateTooltip(index);
}

// Each result box as it stands -- its text, selection and visibility, what
// it means and its picture -- for a press that may have to give it back.
export function resultsState() {
    return kResultBoxes.map((id, index) => {
        const box = $(id);
        return {
            value: box.value,
            start: box.selectionStart,
            end: box.selectionEnd,
            direction: box.selectionDirection,
            hidden: box.hidden,
            explanation: explanations[index],
            picture: pictures[index],
        };
    });
}

// The result boxes as resultsState() found them.
export function restoreResults(state) {
    state.forEach((kept, index) => {
        const box = resultBox(index);
        if (box.value !== kept.value)
            box.value = kept.value;
        setResultVisible(index, !kept.hidden);
        setResultExplanation(index, kept.explanation);
        setResultPicture(index, kept.picture);
        box.setSelectionRange(kept.start, kept.end, kept.direction);
    });
}

// The tooltip's words: the box's text, and under it what the result means.
function tooltipText(index) {
    const box = resultBox(index);
    return explanations[index] ? `${box.value}\n${explanations[index]}` : box.value;
}

function updateTooltip(index) {
    if (tipIndex === index)
        hideTooltip();
}

// Shows box index's tooltip below the point (x, y) of the viewport, kept on
// the screen.
function showTooltip(index, x, y) {
    clearTimeout(hoverTimer);
    const text = tooltipText(index);
    if (!text)
        return;
    tipIndex = index;
    tipWords.textContent = text;
    tipPicture.replaceChildren();
    if (pictures[index]) {
        const parsed = new DOMParser().parseFromString(pictures[index], 'image/svg+xml');
        tipPicture.append(document.importNode(parsed.documentElement, true));
    }
    tip.hidden = false;
    const room = document.documentElement;
    const width = tip.offsetWidth;
    const height = tip.offsetHeight;
    const left = Math.max(0, Math.min(x + 2, room.clientWidth - width));
    const top = y + 16 + height <= room.clientHeight ? y + 16 : Math.max(0, y - height - 4);
    tip.style.left = `${left}px`;
    tip.style.top = `${top}px`;
}

// Shows box index's tooltip just under the box, where neither a pointer nor
// a finger says where: opened from the keyboard, or by touch.
export function showTooltipUnder(index) {
    const place = resultBox(index).getBoundingClientRect();
    showTooltip(index, place.left - 2, place.bottom - 14);
}

// The result box whose tooltip is open, or null.
export function tooltipBox() {
    return tipIndex >= 0 ? resultBox(tipIndex) : null;
}

export function hideTooltip() {
    clearTimeout(hoverTimer);
    tipIndex = -1;
    tip.hidden = true;
}

// Hovering, Ctrl+F1 and what takes the tooltip down, for each result box.
// A finger is no hovering pointer: touches, and the mouse events a browser
// makes up after them, are left to the touch screen's own way (pointer.js).
function byHover(event) {
    return event.pointerType !== 'touch';
}

function answerTooltips() {
    kResultBoxes.forEach((id, index) => {
        const box = $(id);
        // The tooltip comes up where the pointer has rested for a while.
        const restAt = (event) => {
            clearTimeout(hoverTimer);
            hoverTimer = setTimeout(() => showTooltip(index, event.clientX, event.clientY), kHoverDelay);
        };
        box.addEventListener('pointerenter', (event) => {
            if (byHover(event))
                restAt(event);
        });
        box.addEventListener('pointermove', (event) => {
            if (byHover(event) && tipIndex < 0)
                restAt(event);
        });
        box.addEventListener('pointerleave', (event) => {
            if (byHover(event))
                hideTooltip();
        });
        box.addEventListener('blur', () => {
            if (tipIndex === index)
                hideTooltip();
        });
        box.addEventListener('keydown', (event) => {
            if (event.key === 'F1' && event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey) {
                event.preventDefault();
                if (tipIndex === index)
                    hideTooltip();
                else
                    showTooltipUnder(index);
            }
        });
    });
    // Any other key, a click or a scroll takes it down, as on the desktop.
    document.addEventListener('keydown', (event) => {
        const modifier = ['Control', 'Shift', 'Alt', 'Meta', 'AltGraph'].includes(event.key);
        if (tipIndex >= 0 && !modifier && !(event.key === 'F1' && event.ctrlKey))
            hideTooltip();
    }, true);
    document.addEventListener('pointerdown', (event) => {
        if (byHover(event))
            hideTooltip();
    }, true);
    document.addEventListener('wheel', hideTooltip, {capture: true, passive: true});
}

// The description "Calcola" waits for, and the tooltips.
export function answerResults() {
    calculateButton.addEventListener('blur', () => {
        if (pendingDescription !== null)
            calculateDescription.textContent = pendingDescription;
        pendingDescription = null;
    });
    answerTooltips();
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
