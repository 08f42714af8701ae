# The window's description (src/window.json), read when the build is
# configured, for what is made at that time: the desktop window's look
# (src/ui), the page's icons (src/web) and the packages' names (the menu
# entry, the software-centre entry, the Windows resource and installer). A
# change to the file configures the build again.
#
#   VARIANZA_WINDOW_DESCRIPTION  the file
#   VARIANZA_TITLE               the program's short name, "Varianza"
#   VARIANZA_CAPTION             the window's caption
#   VARIANZA_OUTER_SIZE          the desktop window's outer size: width;height
#   VARIANZA_FONT_FAMILY         the window's font
#   VARIANZA_STYLE_<colour>      each style colour as r, g, b (face, light ...)
#   VARIANZA_WAIT_CURSOR         the wait pointer as Qt's Qt::CursorShape
#   VARIANZA_ICON_SIZES          the icon's sizes, the window's own first
set(VARIANZA_WINDOW_DESCRIPTION ${PROJECT_SOURCE_DIR}/src/window.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARIANZA_WINDOW_DESCRIPTION})
file(READ ${VARIANZA_WINDOW_DESCRIPTION} window_description)

string(JSON VARIANZA_TITLE GET "${window_description}" title)
string(JSON VARIANZA_CAPTION GET "${window_description}" caption)
string(JSON VARIANZA_FONT_FAMILY GET "${window_description}" font)
string(JSON width GET "${window_description}" outerSize 0)
string(JSON height GET "${window_description}" outerSize 1)
set(VARIANZA_OUTER_SIZE ${width} ${height})

string(JSON count LENGTH "${window_description}" style)
math(EXPR last "${count} - 1")
set(VARIANZA_STYLE_COLOURS)
foreach(i RANGE ${last})
    string(JSON name MEMBER "${window_description}" style ${i})
    string(JSON r GET "${window_description}" style ${name} 0)
    string(JSON g GET "${window_description}" style ${name} 1)
    string(JSON b GET "${window_description}" style ${name} 2)
    set(VARIANZA_STYLE_${name} "${r}, ${g}, ${b}")
    list(APPEND VARIANZA_STYLE_COLOURS ${name})
endforeach()

# The pointers a page names that the desktop has a shape for.
string(JSON pointer GET "${window_description}" waitPointer)
set(cursor_wait Qt::WaitCursor)
set(cursor_progress Qt::BusyCursor)
set(VARIANZA_WAIT_CURSOR ${cursor_${pointer}})
if(NOT VARIANZA_WAIT_CURSOR)
    message(FATAL_ERROR "${VARIANZA_WINDOW_DESCRIPTION}: the desktop has no wait pointer \"${pointer}\" (wait, progress)")
endif()

string(JSON count LENGTH "${window_description}" icons)
math(EXPR last "${count} - 1")
set(VARIANZA_ICON_SIZES)
foreach(i RANGE ${last})
    string(JSON size GET "${window_description}" icons ${i})
    list(APPEND VARIANZA_ICON_SIZES ${size})
endforeach()
unset(window_description)
