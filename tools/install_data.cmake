# install_data.cmake -- run at install time: installs the game's data
# files, the ones the game names itself (VorevaPellu --data-files), from
# VP_DATA_DIR into VP_DATA_DEST under the prefix.  The data compiler's
# review sheets and icons beside them stay behind.  VP_GAME_COMMAND is the
# game, and before it the emulator of a cross build (a list).
execute_process(COMMAND ${VP_GAME_COMMAND} --data-files
                OUTPUT_VARIABLE vp_files RESULT_VARIABLE vp_status)
if(NOT vp_status EQUAL 0)
  message(FATAL_ERROR "cannot list the data files with ${VP_GAME_COMMAND} --data-files: ${vp_status}")
endif()
string(REGEX REPLACE "\n$" "" vp_files "${vp_files}")
string(REPLACE "\n" ";" vp_files "${vp_files}")
list(TRANSFORM vp_files PREPEND "${VP_DATA_DIR}/")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VP_DATA_DEST}" TYPE FILE FILES ${vp_files})
