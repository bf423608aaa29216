# Writes one "## " section of the README into OUT, headed as a document of its
# own: the administrator's text installed beside the program's other docs.
file(READ "${IN}" readme)
string(FIND "${readme}" "\n## ${HEADING}\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "no section \"${HEADING}\" in ${IN}")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" ${start} -1 rest)
# up to the next section of the same level
string(FIND "${rest}" "\n## " next)
if(NOT next EQUAL -1)
  string(SUBSTRING "${rest}" 0 ${next} rest)
endif()
string(REGEX REPLACE "^## " "# Velmora: " rest "${rest}")
file(WRITE "${OUT}" "${rest}\n")
