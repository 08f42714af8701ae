# One list of warnings for every target of the project, one per line.
set(VARIANZA_WARNINGS
    -Wall                 # the usual set
    -Wextra               # and the less usual one
    -Wpedantic            # no compiler extensions by accident
    -Wshadow              # a local hiding another name
    -Wconversion          # silent narrowing, long double to double above all
    -Wsign-conversion     # signed/unsigned mix-ups in sizes and indices
    -Wold-style-cast      # casts say what they do
    -Wcast-align          # misaligned reinterpretation of bit patterns
    -Wnon-virtual-dtor    # interfaces deleted through a base pointer
    -Woverloaded-virtual  # a virtual hidden instead of overridden
    -Wnull-dereference    # paths the optimiser proves dereference null
    -Wdouble-promotion    # float silently widened
    -Wformat=2            # printf-style formats checked
    -Wimplicit-fallthrough # a switch case running into the next
)

function(varianza_set_warnings target)
    target_compile_options(${target} PRIVATE ${VARIANZA_WARNINGS})
    if(VARIANZA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
