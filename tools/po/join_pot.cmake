# SPDX-License-Identifier: GPL-3.0-or-later
# Joins two .pot files written by the asset tools into OUT: the first whole, then the entries of the
# second (its header, the same as the first's, left out).
file(READ ${FIRST} first)
file(READ ${SECOND} second)
string(FIND "${second}" "\n\n" end)
if(end EQUAL -1)
  set(entries "")
else()
  math(EXPR start "${end} + 2")
  string(SUBSTRING "${second}" ${start} -1 entries)
endif()
if(NOT entries STREQUAL "")
  set(first "${first}\n${entries}")
endif()
file(WRITE ${OUT}.tmp "${first}")
file(RENAME ${OUT}.tmp ${OUT})
