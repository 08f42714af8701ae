# Writes the picture's look (the "picture" of the window's description,
# src/window.json) as C++: its text size, its line, the room above it and
# its inks, which the desktop draws with and the page's SVG is sized by. The
# page's style sheet is written from the same key (src/web/make-picture-style.py).
#
#   cmake -DDESCRIPTION=src/window.json -DOUTPUT=picture_look.h -P picture-look.cmake
cmake_minimum_required(VERSION 3.19) # string(JSON)
file(READ ${DESCRIPTION} json)

# "firstLeft" -> FirstLeft.
function(enumerator out name)
    string(SUBSTRING "${name}" 0 1 first)
    string(SUBSTRING "${name}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

set(system_CanvasText Text)
set(system_LinkText Link)
set(system_Highlight Highlight)
set(system_GrayText Grey)
set(system_VisitedText Visited)

string(JSON text_size GET "${json}" picture textSize)
string(JSON line GET "${json}" picture line)
string(JSON gap GET "${json}" picture gap)

set(inks "")
string(JSON count LENGTH "${json}" picture inks)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON ink GET "${json}" picture inks ${i})
    string(JSON name GET "${ink}" name)
    enumerator(name ${name})
    string(JSON colour_type TYPE "${ink}" colour)
    if(colour_type STREQUAL "ARRAY")
        string(JSON r GET "${ink}" colour 0)
        string(JSON g GET "${ink}" colour 1)
        string(JSON b GET "${ink}" colour 2)
        set(colour "true, {${r}, ${g}, ${b}}")
    else()
        set(colour "false, {0, 0, 0}")
    endif()
    string(JSON forced GET "${ink}" forced)
    set(system ${system_${forced}})
    if(NOT system)
        message(FATAL_ERROR "${DESCRIPTION}: the ink ${name} is forced to no system colour the picture knows: ${forced}")
    endif()
    string(JSON width GET "${ink}" width)
    string(JSON dashes LENGTH "${ink}" dash)
    if(dashes EQUAL 0)
        set(dash "0.0, 0.0")
    else()
        string(JSON on GET "${ink}" dash 0)
        string(JSON off GET "${ink}" dash 1)
        set(dash "${on}, ${off}")
    endif()
    string(APPEND inks "    {Ink::${name}, ${colour}, SystemInk::${system}, ${width}, {${dash}}},\n")
endforeach()

set(out "// Made by the build from src/window.json (src/core/picture-look.cmake): edit that file.\n\n"
    "inline constexpr double kPictureTextSize = ${text_size};\n"
    "inline constexpr double kPictureLine = ${line};\n"
    "inline constexpr double kPictureGap = ${gap};\n\n"
    "inline constexpr InkLook kInkLooks[] {\n${inks}};\n")
# Written only when it changes, so that an unchanged look compiles nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${out}" @ONLY)
