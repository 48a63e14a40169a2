# Copies the runtime's script into the site (cmake -P), its first line the
# browser's hint that every function in it runs as the page loads: they are
# then compiled as the script streams in, off the page's thread, rather than
# one by one at their first call.
#   -DIN=chirovista.js -DOUT=site/chirovista.js
file(READ "${IN}" script)
file(WRITE "${OUT}" "//# allFunctionsCalledOnLoad\n${script}")
