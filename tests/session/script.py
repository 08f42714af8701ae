"""Random scripts of what a person does with the window, from a seed.

A script is a list of steps, each a tuple:

    ("type", TEXT)            characters typed, one key each
    ("key", KEY)              one key with its modifiers, as xdotool names it
                              ("ctrl+shift+Left", "Tab", "Return", "ctrl+F1")
    ("click", TARGET)         a left click: see CLICK_TARGETS
    ("long", P, STEPS)        a long press: P typed into the emptied entry,
                              "Calcola" clicked, and STEPS given while the
                              core sums

The same seed gives the same script on every machine (random.Random with
an integer seed), so a seed named in a failure can be run again by hand.

What the generator leaves out, and why:
- double clicks, and clicks into a box anywhere but at its edges: where a
  click lands in a text depends on each toolkit's glyph advances to the
  pixel, and the desktop's and the browser's may round one pixel apart;
- during a long press, anything the window itself holds (Tab, keys on a
  button, clicks on buttons), clicks into a box other than the entry's end,
  Ctrl with the arrows and the clipboard: the page lets the browser do the
  editing at once and does what comes after something held by its own
  rules, which the page's description of its differences lists (input
  during a press); what is typed during a press goes to the entry, clicked
  at its end first;
- hovering: the pointer is taken off the controls after each click, so
  that no tooltip comes up by the clock; Ctrl+F1 brings each one up.
"""

import random

DIGITS = "0123456789"
# Characters a person may type into the entry besides digits: the
# separators, the exponent, a sign, letters, Latin-1 ones (which the core
# gets as they are) and ones Latin-1 lacks (which it gets as '?').
OTHERS = ",.E-xé àü€ß"

EDIT_KEYS = [
    "BackSpace",
    "Delete",
    "Home",
    "End",
    "Left",
    "Right",
    "Up",
    "Down",
    "shift+Left",
    "shift+Right",
    "shift+Home",
    "shift+End",
    "ctrl+Left",
    "ctrl+Right",
    "ctrl+shift+Left",
    "ctrl+shift+Right",
]
CLIPBOARD_KEYS = ["ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v"]
FOCUS_KEYS = ["Tab", "shift+Tab"]
PRESS_KEYS = ["Return", "space", "Escape"]

# Where a click lands. A box is clicked just inside its left edge (the caret
# before its first character) or, for the entry, just inside its right edge
# (after its last character); the player leaves a click into the entry out
# while its text is long enough to be scrolled; a caption in its middle;
# "background" is the window's own background, "beside" a point beside the
# window; "OK" and "ErrorBox" are the error box's button and the box beside
# it, and "under" a point of the window under the box.
CONTROL_CLICKS = ["Edit1", "Edit1:end", "Edit2", "Edit3", "Edit4", "Button1"]
CAPTION_CLICKS = [f"Label{n}" for n in (1, 2, 3, 4, 5, 6, 7, 8, 11, 12)] + ["background", "beside"]
ERROR_BOX_CLICKS = ["OK", "ErrorBox", "under"]
CLICK_TARGETS = CONTROL_CLICKS + ["Button2"] + CAPTION_CLICKS + ERROR_BOX_CLICKS

# A press long enough that the input given during it reaches the desktop's
# window while it sums (about half a second natively; seconds in the browser).
LONG_P = "0,0000003"
LONG_STEPS = ["BackSpace", "Delete", "Left", "Right", "Home", "End", "shift+Left", "shift+Home", "ctrl+a"]


def typed(rng):
    count = rng.choice([1, 1, 2, 3])
    return "".join(rng.choice(DIGITS) if rng.random() < 0.6 else rng.choice(OTHERS) for _ in range(count))


# Numbers a person means to press, typed whole: most give results, some
# the closed form's edge (p = 1, p above 1) or a replaced entry ("0").
NUMBERS = ["0,3", "0,01", "0,5", "0,25", "1", "0", "05", "0,9", "3E-1"]


def step(rng, long_left):
    """One step; long_left says whether the script may still take its long
    press (one a script at most: it takes seconds)."""
    roll = rng.random()
    if roll < 0.18:
        return ("type", typed(rng))
    if roll < 0.28:
        return ("type", rng.choice(NUMBERS))
    if roll < 0.43:
        return ("key", rng.choice(EDIT_KEYS))
    if roll < 0.50:
        return ("key", rng.choice(CLIPBOARD_KEYS))
    if roll < 0.59:
        return ("key", rng.choice(FOCUS_KEYS))
    if roll < 0.66:
        return ("key", rng.choice(PRESS_KEYS))
    if roll < 0.75:
        return ("click", "Button1")
    if roll < 0.81:
        return ("click", rng.choice(CONTROL_CLICKS))
    if roll < 0.85:
        return ("click", rng.choice(CAPTION_CLICKS))
    if roll < 0.92:
        return ("key", "ctrl+F1")
    if roll < 0.96:
        return ("click", rng.choice(ERROR_BOX_CLICKS))
    if roll < 0.965:
        # "Esci" ends the program: the rest of the script is not played.
        return ("click", "Button2")
    if long_left and roll < 0.98:
        inner = [("type", typed(rng)) if rng.random() < 0.5 else ("key", rng.choice(LONG_STEPS)) for _ in range(3)]
        return ("long", LONG_P, inner)
    return ("type", typed(rng))


def habit(rng):
    """A few steps a person takes together: pressing a number, or reading a
    result's tooltip from the keyboard, once or twice."""
    if rng.random() < 0.5:
        press = [("click", "Button1")] if rng.random() < 0.6 else [("key", "Tab"), ("key", "space")]
        number = rng.choice(NUMBERS)
        if rng.random() < 0.4:
            # A slip of the finger: a letter or a sign too many.
            number += rng.choice(OTHERS)
        return [("click", "Edit1"), ("key", "ctrl+a"), ("type", number)] + press
    reach = ("click", rng.choice(["Edit2", "Edit3", "Edit4"])) if rng.random() < 0.6 else ("key", "shift+Tab")
    made = [reach, ("key", "ctrl+F1")]
    for _ in range(rng.choice([1, 2])):
        made += [rng.choice([("key", "Escape"), ("key", "ctrl+F1"), ("key", "shift+Tab"), ("key", "Tab")])]
        made += [("key", "ctrl+F1")]
    return made


def generate(seed, steps, long_press=True):
    """The script of a seed: `steps` steps, at most one long press (none when
    long_press is false)."""
    rng = random.Random(seed)
    script = []
    long_left = long_press
    while len(script) < steps:
        if rng.random() < 0.12:
            script += habit(rng)
            continue
        made = step(rng, long_left)
        if made[0] == "long":
            long_left = False
        script.append(made)
    return script[:steps]


def describe(made):
    """A step as a line a person can read and type again."""
    kind = made[0]
    if kind == "long":
        return f"long press at {made[1]!r}, during it: " + ", ".join(describe(inner) for inner in made[2])
    if kind == "type":
        return f"type {made[1]!r}"
    return f"{kind} {made[1]}"
