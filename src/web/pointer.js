// Clicks and touches: the window's captions and background take no focus, a
// result's tooltip shows on a touch screen, and a finger hits a control a
// little beyond its edges.

import {$, form, kResultBoxes} from './controls.js';

// The box a transparent hit area beside it (index.html) stands for.
export function boxOfHitArea(target) {
    return target instanceof HTMLElement && target.dataset.box ? $(target.dataset.box) : null;
}

// On the desktop a click on a label or on the window's background takes the
// focus nowhere and leaves the caret where it was; a browser would move the
// focus to the page, or to a caption's box. The captions stay <label>s,
// which name their boxes.
function keepFocusOnCaptions() {
    window.addEventListener('mousedown', (event) => {
        const target = event.target;
        if (!(target instanceof Element) || target.closest('input, button, dialog'))
            return;
        event.preventDefault();
        const box = boxOfHitArea(target);
        if (box && !box.hidden) {
            // A finger just beside a box: into it, the caret at the nearer end.
            const rect = box.getBoundingClientRect();
            const caret = event.clientX < rect.left + rect.width / 2 ? 0 : box.value.length;
            box.focus();
            box.setSelectionRange(caret, caret);
        }
    }, true);
    window.addEventListener('click', (event) => {
        if (event.target instanceof Element && event.target.closest('label') && form.contains(event.target))
            event.preventDefault();
    }, true);
}

// A touch screen has no hover: a result box touched and held shows its
// tooltip (its text and what it means), under the box; lifted there, it
// stays to be read, and it goes when a finger lifts elsewhere or comes down
// on anything else.
const kHold = 500;
function showTooltipsOnTouch() {
    const tooltip = $('Tooltip');
    let timer = null;
    let shownFor = null;

    function hide() {
        clearTimeout(timer);
        timer = null;
        shownFor = null;
        tooltip.hidden = true;
    }

    function show(box) {
        shownFor = box;
        tooltip.textContent = box.title;
        tooltip.hidden = false;
        const right = form.offsetWidth - 2;
        tooltip.style.left = `${Math.max(0, Math.min(box.offsetLeft, right - tooltip.offsetWidth))}px`;
        tooltip.style.top = `${box.offsetTop + box.offsetHeight + 2}px`;
    }

    for (const id of kResultBoxes) {
        const box = $(id);
        box.addEventListener('touchstart', () => {
            clearTimeout(timer);
            timer = setTimeout(() => {
                timer = null;
                if (!box.hidden && box.title)
                    show(box);
            }, kHold);
        }, {passive: true});
        // The browser's own menu for a held touch would cover the tooltip.
        box.addEventListener('contextmenu', (event) => {
            if (shownFor === box || timer !== null)
                event.preventDefault();
        });
    }
    window.addEventListener('touchstart', (event) => {
        if (shownFor && event.target !== shownFor)
            hide();
    }, {capture: true, passive: true});
    window.addEventListener('touchend', (event) => {
        // A tap is no hold.
        clearTimeout(timer);
        timer = null;
        const touch = event.changedTouches[0];
        if (shownFor && touch && document.elementFromPoint(touch.clientX, touch.clientY) !== shownFor)
            hide();
    }, {capture: true, passive: true});
    window.addEventListener('touchcancel', hide, {capture: true, passive: true});
    // A press may hide the box or rewrite it.
    for (const id of kResultBoxes)
        new MutationObserver(() => {
            if (shownFor === $(id))
                hide();
        }).observe($(id), {attributes: true, attributeFilter: ['hidden', 'title']});
}

export function answerPointer() {
    keepFocusOnCaptions();
    showTooltipsOnTouch();
}
