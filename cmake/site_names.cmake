# Names the site's files by their contents (cmake -P, after the site is
# laid out under its plain names): each file the page loads becomes
# stem.HASH.ext, where HASH is the start of its SHA-256, and the page and
# the manifest, which keep their fixed names, are rewritten to name them.
# A host can then keep a hashed file for ever, and a new build changes
# only the names of what changed. The last build's hashed files go.
#   -DSITE=dir
set(HASHED chirovista.wasm chirovista.js boot.js page.css main.js
    chirovista.png chirovista-192.png chirovista-512.png chirovista-maskable.png)
set(NAMING index.html manifest.webmanifest)

# CMake's expressions have no {16}: the digits spelt out.
string(REPEAT "[0-9a-f]" 16 sixteen_digits)
file(GLOB present RELATIVE "${SITE}" "${SITE}/*")
foreach(name IN LISTS present)
  if(name MATCHES "\\.${sixteen_digits}\\.[a-z0-9]+$")
    file(REMOVE "${SITE}/${name}")
  endif()
endforeach()

foreach(name IN LISTS NAMING)
  file(READ "${SITE}/${name}" text_${name})
endforeach()
foreach(name IN LISTS HASHED)
  if(NOT EXISTS "${SITE}/${name}")
    message(FATAL_ERROR "the site has no ${name} to name")
  endif()
  file(SHA256 "${SITE}/${name}" digest)
  string(SUBSTRING "${digest}" 0 16 short)
  string(REGEX REPLACE "^(.*)(\\.[a-z]+)$" "\\1.${short}\\2" hashed "${name}")
  file(RENAME "${SITE}/${name}" "${SITE}/${hashed}")
  # Each name as the page and the manifest quote it, and nowhere else.
  set(named FALSE)
  foreach(page IN LISTS NAMING)
    foreach(quote "\"" "'")
      string(FIND "${text_${page}}" "${quote}${name}${quote}" at)
      if(at GREATER -1)
        set(named TRUE)
        string(REPLACE "${quote}${name}${quote}" "${quote}${hashed}${quote}"
               text_${page} "${text_${page}}")
      endif()
    endforeach()
  endforeach()
  if(NOT named)
    message(FATAL_ERROR "neither ${NAMING} names ${name}")
  endif()
endforeach()
foreach(name IN LISTS NAMING)
  file(WRITE "${SITE}/${name}" "${text_${name}}")
endforeach()
