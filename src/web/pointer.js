// Clicks and touches: the window's captions and background take no focus, a
// result's tooltip shows on a touch screen, and a finger hits a control a
// little beyond its edges.

import {$, form, kResultBoxes} from './controls.js';
import {hideTooltip, showTooltipUnder, tooltipBox} from './results.js';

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
// tooltip (its text, what it means and the picture of its sum), under the
// box; lifted there, it stays to be read, and it goes when a finger lifts
// elsewhere or comes down on anything else. A press that hides or rewrites
// the box takes it down too (results.js).
const kHold = 500;
function showTooltipsOnTouch() {
    let timer = null;

    function hide() {
        clearTimeout(timer);
        timer = null;
        if (tooltipBox() !== null)
            hideTooltip();
    }

    kResultBoxes.forEach((id, index) => {
        const box = $(id);
        box.addEventListener('touchstart', () => {
            clearTimeout(timer);
            timer = setTimeout(() => {
                timer = null;
                if (!box.hidden)
                    showTooltipUnder(index);
            }, kHold);
        }, {passive: true});
        // The browser's own menu for a held touch would cover the tooltip.
        box.addEventListener('contextmenu', (event) => {
            if (tooltipBox() === box || timer !== null)
                event.preventDefault();
        });
    });
    window.addEventListener('touchstart', (event) => {
        if (tooltipBox() !== null && event.target !== tooltipBox())
            hide();
    }, {capture: true, passive: true});
    window.addEventListener('touchend', (event) => {
        // A tap is no hold.
        clearTimeout(timer);
        timer = null;
        const touch = event.changedTouches[0];
        if (tooltipBox() !== null && touch && document.elementFromPoint(touch.clientX, touch.clientY) !== tooltipBox())
            hide();
    }, {capture: true, passive: true});
    window.addEventListener('touchcancel', hide, {capture: true, passive: true});
}

export function answerPointer() {
    keepFocusOnCaptions();
    showTooltipsOnTouch();
}
