// The decimal separator of the browser's language, as that language writes
// it; the core's rule (worker.js) decides whether it is usable.
export function separatorText() {
    try {
        const parts = new Intl.NumberFormat(navigator.language).formatToParts(0.5);
        const decimal = parts.find((part) => part.type === 'decimal');
        return decimal ? decimal.value : '';
    } catch (error) {
        return '';
    }
}
