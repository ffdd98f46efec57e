# Writes the toolbar script IN into the C++ source OUT as the bytes of its text with CR LF line
# ends, so the program carries the script without a file of its own.
#   cmake -DIN=script.js -DOUT=script.cpp -P embed_script.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(LENGTH "${text}" size)
file(WRITE "${OUT}.tmp" "${text}")
file(READ "${OUT}.tmp" hex HEX)
file(REMOVE "${OUT}.tmp")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}" "// Made from the toolbar script by embed_script.cmake; not to be edited.\n"
  "#include <cstddef>\nnamespace vx {\nextern const char kToolbarScriptText[];\n"
  "extern const size_t kToolbarScriptSize;\n"
  "const char kToolbarScriptText[] = {${bytes}0};\n"
  "const size_t kToolbarScriptSize = sizeof kToolbarScriptText - 1;\n}\n")
