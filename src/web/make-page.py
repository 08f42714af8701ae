#!/usr/bin/env python3
"""Makes the page's window from the window's description (src/window.json),
which the desktop's window is made from too:

    make-page.py DESCRIPTION SOURCES FOLDER

writes into FOLDER index.html (SOURCES/index.html with the window's
controls in place of its line "<!-- controls -->", the result boxes'
descriptions in place of "<!-- explanations -->", and each "@name@" by the
description's value of that name: the caption, the program's short name,
the theme colour, the icons, the page's own words ...), varianza.webmanifest (SOURCES' with the
program's names, colours and icons), window.css (the client area, the font,
the palette and the style's colours, each control's place, size, font and
colours, the wait pointer and the progress bar's place) and window.js (the
description as a module, for the page's script). Every caption is written
once, visible; the page's script gives each its words at start (spoken.js).
"""

import html
import json
import pathlib
import re
import sys

# Liberation Sans's line spacing, (ascent + descent + line gap) / em =
# (1854 + 434 + 67) / 2048: a line of a label or a box is as high as the
# desktop's font gives it.
LINE_SPACING = 2355 / 2048


def explanation_id(name):
    """EditN is described by ExplanationN, what its result means in words."""
    return "Explanation" + name.removeprefix("Edit")


def font_file(family, style):
    """The font's file of a style, as its makers name it:
    "Liberation Sans", "Bold" -> "LiberationSans-Bold.woff2"."""
    return f"{family.replace(' ', '')}-{style}.woff2"


def css_colour(rgb):
    r, g, b = rgb
    return f"#{r:02x}{g:02x}{b:02x}"


def css_name(name):
    """A description's name as a CSS custom property: darkShadow -> --dark-shadow."""
    return "--" + "".join(f"-{c.lower()}" if c.isupper() else c for c in name)


def control_markup(control, label_for):
    name = control["name"]
    kind = control["kind"]
    if kind == "label":
        caption = html.escape(control["caption"], quote=False)
        # The caption as shown, hidden from assistive technology, which reads
        # its words in the span after it.
        inner = f'<span aria-hidden="true">{caption}</span><span class="spoken"></span>'
        if control.get("heading"):
            return f'<h1 id="{name}" class="label">{inner}</h1>'
        if name in label_for:
            return f'<label id="{name}" class="label" for="{label_for[name]}">{inner}</label>'
        return f'<div id="{name}" class="label">{inner}</div>'
    if kind == "entry":
        return (
            f'<input id="{name}" class="edit" type="text" autocomplete="off" autocapitalize="off"'
            ' spellcheck="false" inputmode="text">'
            f'<span class="hit" data-box="{name}" aria-hidden="true"></span>'
        )
    if kind == "result":
        explanation = explanation_id(name)
        return (
            f'<input id="{name}" class="edit result" type="text" aria-describedby="{explanation}"'
            ' autocomplete="off" spellcheck="false">'
            f'<span class="hit" data-box="{name}" aria-hidden="true"></span>'
        )
    if kind == "button":
        return f'<button id="{name}" type="button">{html.escape(control["caption"], quote=False)}</button>'
    sys.exit(f"make-page.py: {name} is of no kind the window has: {kind}")


def control_style(control):
    left, top, width, height = control["rect"]
    size, *styles = control["font"]
    rules = [f"left: {left}px", f"top: {top}px", f"width: {width}px", f"height: {height}px", f"font-size: {size}px"]
    if control["kind"] != "button":
        rules.append(f"line-height: {round(size * LINE_SPACING)}px")
    rules += [
        f"font-weight: {'bold' if 'bold' in styles else 'normal'}",
        f"font-style: {'italic' if 'italic' in styles else 'normal'}",
        f"text-decoration: {'underline' if 'underline' in styles else 'none'}",
        f"color: var(--{control['text']})",
    ]
    if "background" in control:
        rules.append(f"background: var(--{control['background']})")
    # Two ids: above any rule of varianza.css for the control's kind.
    style = f"#Form1 #{control['name']} {{ {'; '.join(rules)}; }}"
    if control["kind"] in ("entry", "result"):
        # The box's hit area for a finger, in the box's own place.
        style += f"\n#Form1 #{control['name']} + .hit {{ left: {left}px; top: {top}px; width: {width}px; height: {height}px; }}"
    return style


def main():
    description_path, sources, folder = sys.argv[1:]
    sources = pathlib.Path(sources)
    description = json.loads(pathlib.Path(description_path).read_text(encoding="utf-8"))
    folder = pathlib.Path(folder)
    controls = {control["name"]: control for control in description["controls"]}
    if sorted(description["readingOrder"]) != sorted(controls):
        sys.exit("make-page.py: the reading order does not hold every control once")
    label_for = {control["labelledBy"]: control["name"] for control in controls.values() if "labelledBy" in control}

    caption = description["caption"]
    title = description["title"]
    family = description["font"]
    icons = description["icons"]
    words = description["words"]
    workspace = css_colour(description["style"]["workspace"])
    template = (sources / "index.html").read_text(encoding="utf-8")
    markup = "\n".join(control_markup(controls[name], label_for) for name in description["readingOrder"])
    explanations = "\n".join(
        f'<span id="{explanation_id(control["name"])}"></span>'
        for control in description["controls"]
        if control["kind"] == "result"
    )
    filled = {
        "purpose": " ".join(description["purpose"]),
        "caption": caption,
        "title": title,
        "themeColour": workspace,
        "icon": f"icons/varianza-{icons[0]}.png",
        "touchIcon": f"icons/varianza-{icons[1]}.png",
        "boldFont": "fonts/" + font_file(family, "Bold"),
        "progress": words["progress"],
        "loadFault": words["loadFault"],
        "ended": words["ended"],
        "restart": words["restart"],
    }

    def fill(match):
        if match[1] not in filled:
            sys.exit(f"make-page.py: index.html names a value the description does not give: {match[0]}")
        return html.escape(filled[match[1]])

    page = re.sub(r"@(\w+)@", fill, template)
    page = page.replace("<!-- controls -->", markup).replace("<!-- explanations -->", explanations)
    write(folder / "index.html", page)

    manifest = json.loads((sources / "varianza.webmanifest").read_text(encoding="utf-8"))
    manifest.update(
        name=caption,
        short_name=title,
        background_color=workspace,
        theme_color=workspace,
        icons=[{"src": f"icons/varianza-{size}.png", "sizes": f"{size}x{size}", "type": "image/png"} for size in icons],
    )
    write(folder / "varianza.webmanifest", json.dumps(manifest, ensure_ascii=False, indent=4) + "\n")

    colours = {**description["palette"], **description["style"]}
    if len(colours) != len(description["palette"]) + len(description["style"]):
        sys.exit("make-page.py: a style colour has the name of a colour of the palette")
    width, height = description["clientSize"]
    root = "\n".join(
        [
            f"    --client-width: {width}px;",
            f"    --client-height: {height}px;",
            f'    --font: "{family}", sans-serif;',
        ]
        + [f"    {css_name(name)}: {css_colour(rgb)};" for name, rgb in colours.items()]
    )
    faces = "\n".join(
        f'@font-face {{ font-family: "{family}"; font-weight: {weight}; font-style: {style}; '
        f'src: url("fonts/{font_file(family, name)}") format("woff2"); }}'
        for name, weight, style in [
            ("Regular", "normal", "normal"),
            ("Bold", "bold", "normal"),
            ("Italic", "normal", "italic"),
            ("BoldItalic", "bold", "italic"),
        ]
    )
    left, top, bar_width, bar_height = description["progress"]
    progress = f"#Progress {{ left: {left}px; top: {top}px; width: {bar_width}px; height: {bar_height}px; }}"
    busy = f"body.busy, body.busy * {{ cursor: {description['waitPointer']} !important; }}"
    styles = "\n".join(control_style(control) for control in description["controls"])
    write(
        folder / "window.css",
        "/* Made by the build from src/window.json (src/web/make-page.py): the window's\n"
        "   client area, font, palette and style colours, each control's place, size,\n"
        "   font and colours, the wait pointer and the progress bar's place. */\n\n"
        f"{faces}\n\n:root {{\n{root}\n}}\n\n{styles}\n\n{busy}\n{progress}\n",
    )

    shown = {key: value for key, value in description.items() if key != "about"}
    write(
        folder / "window.js",
        "// Made by the build from src/window.json (src/web/make-page.py): the window's\n"
        "// description, as the page's script reads it.\n"
        f"export const kWindow = {json.dumps(shown, ensure_ascii=False)};\n",
    )


def write(path, text):
    path.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
