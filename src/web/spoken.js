// Notation said in words, as the desktop gives it to a screen reader:
// "M(X^2)" is "M di X al quadrato", "2E-5" "2 per 10 alla meno 5". The
// desktop's rules (src/ui/spoken.cpp) in JavaScript; both are tested on the
// same cases, tests/spoken_cases.json, so one changed alone fails. This
// module touches no page, so the tests import it as it is.
//
// A word character is an ASCII letter, digit or '_' and a space an ASCII
// one, as in the desktop's expressions: JavaScript's \w and \b are those,
// its \s would take a no-break space too.
const kSpokenRewrites = [
    [/\b([A-Z])\((\w+)\)(?:\^2|²)/gu, 'il quadrato di $1 di $2'],
    [/\b([A-Z])\((\w+(?:\^2|²)?)\)/gu, '$1 di $2'],
    [/(\d)E-(\d+)/gu, '$1 per 10 alla meno $2'],
    [/(\d)E\+?(\d+)/gu, '$1 per 10 alla $2'],
    [/\(([^()]*)\)[\t-\r ]*\/[\t-\r ]*/gu, '$1, fratto '],
    [/[\t-\r ]*\/[\t-\r ]*(?=[A-Za-z])/gu, ' fratto '],
    [/(?:\^2|²)/gu, ' al quadrato'],
    [/\^/gu, ' alla '],
    [/[\t-\r ]*<[\t-\r ]*/gu, ' minore di '],
    [/[\t-\r ]*>[\t-\r ]*/gu, ' maggiore di '],
    [/[\t-\r ]*=[\t-\r ]*$/gu, ''],
    [/[\t-\r ]*=[\t-\r ]*/gu, ' uguale a '],
    [/(?<=[\w)])[\t-\r ]*-[\t-\r ]*(?=[\w(])/gu, ' meno '],
    [/-(?=\d)/gu, 'meno '],
    [/[\t-\r ]*[;:](?=[\t-\r ]|$)/gu, ','],
    [/[\t-\r ]*\(([^()]*)\)/gu, ', $1, '],
    [/(^|[.!?\n])[ ,]*,/gu, '$1 '],
    [/[ ,]*,[ ,]*(?=[.!?\n]|$)/gu, ''],
    [/[ ,]*,[ ,]+/gu, ', '],
    [/ +(?=\n|$)|(?<=^|\n) +| (?= )/gu, ''],
];

export function spokenForm(notation) {
    return kSpokenRewrites.reduce((text, [pattern, replacement]) => text.replace(pattern, replacement), notation);
}
