# The page's files published under names that carry their content's hash
# (quintrel.HASH.js, .wasm, .data), so that no cache can ever mix the files
# of two builds: run after the page's program is linked, as
#   cmake -DFROM=<the linked files' folder> -DTO=<build-web> -DHTML=<index.html> -P publish.cmake
# The published files of an earlier build are removed; index.html is
# written with the new names (its /*files*/ ... /*files*/ part).
foreach(v FROM TO HTML)
  if(NOT ${v})
    message(FATAL_ERROR "publish.cmake: ${v} is not set")
  endif()
endforeach()
file(GLOB old "${TO}/quintrel.js" "${TO}/quintrel.wasm" "${TO}/quintrel.data"
     "${TO}/quintrel.*.js" "${TO}/quintrel.*.wasm" "${TO}/quintrel.*.data")
list(FILTER old EXCLUDE REGEX "/quintrel-headless\\.js$")
set(names "")
foreach(ext js wasm data)
  file(SHA256 "${FROM}/quintrel.${ext}" h)
  string(SUBSTRING "${h}" 0 16 h)
  set(name "quintrel.${h}.${ext}")
  list(REMOVE_ITEM old "${TO}/${name}")
  file(COPY_FILE "${FROM}/quintrel.${ext}" "${TO}/${name}.part" ONLY_IF_DIFFERENT)
  file(RENAME "${TO}/${name}.part" "${TO}/${name}")
  string(APPEND names "\"${ext}\": \"${name}\", ")
endforeach()
string(REGEX REPLACE ", $" "" names "${names}")
file(READ "${HTML}" page)
string(FIND "${page}" "/*files*/" at)
if(at LESS 0)
  message(FATAL_ERROR "publish.cmake: ${HTML} has no /*files*/ part")
endif()
string(REGEX REPLACE "/\\*files\\*/[^/]*/\\*files\\*/" "/*files*/{${names}}/*files*/" page "${page}")
file(WRITE "${TO}/index.html.part" "${page}")
file(RENAME "${TO}/index.html.part" "${TO}/index.html")
if(old)
  file(REMOVE ${old})
endif()
