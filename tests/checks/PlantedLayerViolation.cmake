# Copies src/ to WORK, plants an include of a JUCE GUI module in an engine header and
# expects the layering check to refuse it, naming the file.
file (REMOVE_RECURSE ${WORK})
file (COPY ${SOURCE}/src DESTINATION ${WORK})
file (APPEND ${WORK}/src/engine/base/LockFreeQueue.h "#include <juce_gui_basics/juce_gui_basics.h>\n")

execute_process (COMMAND ${SOURCE}/scripts/check-layers.sh ${WORK}/src
                 RESULT_VARIABLE result OUTPUT_VARIABLE output)
file (REMOVE_RECURSE ${WORK})

if (result EQUAL 0 OR NOT output MATCHES "engine/base/LockFreeQueue.h: the engine includes a JUCE GUI module")
    message (FATAL_ERROR "the planted include passed the layering check:\n${output}")
endif ()
