# exec_quote.cmake -- run at install time: sets VP_DESKTOP_EXEC to the
# installed launcher's path quoted for the menu entry's Exec key, so that
# any prefix starts (spaces included).  Inside the double quotes the
# characters " ` $ \ take a backslash, then every backslash is doubled
# again as in any string value of the entry, and % is written %%.
set(vp_exec "${CMAKE_INSTALL_PREFIX}/${VP_LAUNCHER}")
string(REPLACE "\\" "\\\\\\\\" vp_exec "${vp_exec}")
string(REPLACE "\"" "\\\\\"" vp_exec "${vp_exec}")
string(REPLACE "`" "\\\\`" vp_exec "${vp_exec}")
string(REPLACE "$" "\\\\$" vp_exec "${vp_exec}")
string(REPLACE "%" "%%" vp_exec "${vp_exec}")
set(VP_DESKTOP_EXEC "\"${vp_exec}\"")
