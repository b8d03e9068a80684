cmake_minimum_required(VERSION 3.20)
# Writes one form of the helper extension into OUT: extension.js (the form's head, the shared body and
# the form's tail) and metadata.json. Run with cmake -P and -D SOURCE=<this folder> OUT=<folder>
# FORM=legacy|module UUID=<uuid> SHELL_VERSIONS=<versions, a comma between two> HELPER_VERSION=<the
# version of the program's helper interface, put for @HELPER_VERSION@>.
file(READ ${SOURCE}/head-${FORM}.js head)
file(READ ${SOURCE}/helper.js body)
file(READ ${SOURCE}/tail-${FORM}.js tail)
file(MAKE_DIRECTORY ${OUT})
string(REPLACE "@HELPER_VERSION@" "${HELPER_VERSION}" body "${body}")
file(WRITE ${OUT}/extension.js.new "${head}${body}${tail}")
file(COPY_FILE ${OUT}/extension.js.new ${OUT}/extension.js ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/extension.js.new)
set(EXTENSION_VERSION 1)
string(REPLACE "," "\", \"" versions "${SHELL_VERSIONS}")
set(SHELL_VERSIONS "\"${versions}\"")
configure_file(${SOURCE}/metadata.json.in ${OUT}/metadata.json @ONLY)
