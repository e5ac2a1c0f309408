# The page's files published under names that carry their content's hash
# (quintrel.HASH.js, .wasm, .data, the page's replays.HASH.js and
# quintrel-submit.HASH.js, the world table's sender, from beside index.html),
# so that no cache can ever mix the files of two builds: run after the page's
# program is linked, as
#   cmake -DFROM=<the linked files' folder> -DTO=<build-web> -DHTML=<index.html> -P publish.cmake
# The published files of an earlier build are removed; index.html is
# written with the new names (its /*files*/ ... /*files*/ part), and
# scores.json, where the world table's server is, with none
# ({"api": null}; ./web --with-scores answers it with its own).
foreach(v FROM TO HTML)
  if(NOT ${v})
    message(FATAL_ERROR "publish.cmake: ${v} is not set")
  endif()
endforeach()
file(GLOB old "${TO}/quintrel.js" "${TO}/quintrel.wasm" "${TO}/quintrel.data"
     "${TO}/quintrel.*.js" "${TO}/quintrel.*.wasm" "${TO}/quintrel.*.data" "${TO}/options.*.js"
     "${TO}/quintrel-submit.*.js" "${TO}/replays.*.js")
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
get_filename_component(src "${HTML}" DIRECTORY)
foreach(page replays)
  file(SHA256 "${src}/${page}.js" h)
  string(SUBSTRING "${h}" 0 16 h)
  set(name "${page}.${h}.js")
  list(REMOVE_ITEM old "${TO}/${name}")
  file(COPY_FILE "${src}/${page}.js" "${TO}/${name}.part" ONLY_IF_DIFFERENT)
  file(RENAME "${TO}/${name}.part" "${TO}/${name}")
  string(APPEND names "\"${page}\": \"${name}\", ")
endforeach()
file(SHA256 "${src}/submit.js" h)
string(SUBSTRING "${h}" 0 16 h)
set(name "quintrel-submit.${h}.js")
list(REMOVE_ITEM old "${TO}/${name}")
file(COPY_FILE "${src}/submit.js" "${TO}/${name}.part" ONLY_IF_DIFFERENT)
file(RENAME "${TO}/${name}.part" "${TO}/${name}")
string(APPEND names "\"submit\": \"${name}\"")
file(READ "${HTML}" page)
string(FIND "${page}" "/*files*/" at)
if(at LESS 0)
  message(FATAL_ERROR "publish.cmake: ${HTML} has no /*files*/ part")
endif()
string(REGEX REPLACE "/\\*files\\*/[^/]*/\\*files\\*/" "/*files*/{${names}}/*files*/" page "${page}")
# The page's own scripts beside index.html (the options panel), named by their hash too.
get_filename_component(webdir "${HTML}" DIRECTORY)
foreach(js options)
  file(SHA256 "${webdir}/${js}.js" h)
  string(SUBSTRING "${h}" 0 16 h)
  set(name "${js}.${h}.js")
  list(REMOVE_ITEM old "${TO}/${name}")
  file(COPY_FILE "${webdir}/${js}.js" "${TO}/${name}.part" ONLY_IF_DIFFERENT)
  file(RENAME "${TO}/${name}.part" "${TO}/${name}")
  string(REPLACE "<script src=\"${js}.js\">" "<script src=\"${name}\">" page "${page}")
endforeach()
# where the page's world table is (submit.js): none, unless its server says otherwise
file(WRITE "${TO}/scores.json.part" "{\"api\": null}\n")
file(RENAME "${TO}/scores.json.part" "${TO}/scores.json")
file(WRITE "${TO}/index.html.part" "${page}")
file(RENAME "${TO}/index.html.part" "${TO}/index.html")
if(old)
  file(REMOVE ${old})
endif()
