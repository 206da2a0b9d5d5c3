# Checks that man finds the Russian pages of an installed tree under a Russian locale and
# the English ones otherwise, and that the Russian page reads as Russian. Included by the
# install and package tests:
#   expect_man_finds_pages(MAN_DIR WORK_DIR)   MAN_DIR: the tree's share/man
# MAN and LOCALEDEF name man and localedef; without man, or without the locale
# ru_RU.UTF-8 and localedef to make it, the check says it is skipped.
function(expect_man_finds_pages man_dir work_dir)
  if(NOT MAN)
    message(STATUS "skipped: man is not installed, the pages' lookup is not checked")
    return()
  endif()
  # The system's locale when it has ru_RU.UTF-8, else one made for the test.
  set(locale_path "")
  execute_process(COMMAND locale -a OUTPUT_VARIABLE locales ERROR_QUIET)
  string(TOLOWER "${locales}" locales)
  if(NOT locales MATCHES "ru_ru[.]utf-?8")
    if(NOT LOCALEDEF)
      message(STATUS "skipped: no locale ru_RU.UTF-8 and no localedef to make one, "
                     "the Russian pages' lookup is not checked")
      return()
    endif()
    set(locale_path ${work_dir}/locale)
    file(MAKE_DIRECTORY ${locale_path})
    execute_process(COMMAND ${LOCALEDEF} -i ru_RU -f UTF-8 ${locale_path}/ru_RU.UTF-8
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${locale_path}/ru_RU.UTF-8/LC_MESSAGES)
      message(STATUS "skipped: localedef cannot make ru_RU.UTF-8 (${status}), "
                     "the Russian pages' lookup is not checked")
      return()
    endif()
  endif()
  set(clean_environment --unset=LC_ALL --unset=LC_MESSAGES --unset=LANGUAGE --unset=MANOPT
      --unset=MANSECT MANPATH=${man_dir} LOCPATH=${locale_path} MANPAGER=cat PAGER=cat
      MANWIDTH=80)
  foreach(page kelm kelm-check kelm-fmt kelm-lsp)
    foreach(case "ru_RU.UTF-8;ru/man1" "C.UTF-8;man1")
      list(GET case 0 lang)
      list(GET case 1 folder)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${clean_environment} LANG=${lang}
                              ${MAN} -w ${page}
                      RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE said
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(FIND "${found}" "${man_dir}/${folder}/${page}.1" at)
      if(NOT status EQUAL 0 OR NOT at EQUAL 0)
        message(FATAL_ERROR "LANG=${lang} man -w ${page} gives \"${found}\" (${status}), "
                            "not the page under ${man_dir}/${folder}: ${said}")
      endif()
    endforeach()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${clean_environment} LANG=ru_RU.UTF-8
                          ${MAN} kelm
                  RESULT_VARIABLE status OUTPUT_VARIABLE shown ERROR_VARIABLE said)
  if(NOT status EQUAL 0 OR NOT shown MATCHES "кросс-ассемблер для небольшого учебного процессора")
    message(FATAL_ERROR "LANG=ru_RU.UTF-8 man kelm does not show the Russian page "
                        "(${status}): ${said}\n${shown}")
  endif()
endfunction()
