# Host-side checks that run with the system's Python 3 (standard library only).

# The generated asset tree: committed Data/ equals a fresh generation, and the models,
# pictures and sounds have the shapes and formats the game relies on.
add_test(NAME DataGen
         COMMAND python3 ${CMAKE_SOURCE_DIR}/Tests/Tools/DataGen/test_datagen.py
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(DataGen PROPERTIES TIMEOUT 600)
