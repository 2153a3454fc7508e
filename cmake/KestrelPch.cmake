# SPDX-License-Identifier: MIT
# Qt's headers are the bulk of every file's compile time; with KESTREL_PCH
# they are parsed once per build. Two precompiled headers: one for the
# program's floors, tools and fuzz targets (Widgets, SerialPort), one for the
# tests (those and QtTest). A target takes one over with kestrel_use_pch();
# sharing works because every target is built with the same options and the
# same Qt libraries' definitions.
option(KESTREL_PCH "Precompile the Qt headers" ON)

set(KESTREL_PCH_QT_HEADERS
  <QApplication> <QByteArray> <QCheckBox> <QComboBox> <QElapsedTimer> <QFile> <QFileInfo> <QGridLayout>
  <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit> <QList> <QObject> <QPushButton> <QRadioButton> <QString>
  <QStringList> <QTimer> <QVBoxLayout> <QWidget>)

# Makes the host target of a precompiled header: an empty library linking libs.
function(kestrel_pch_host host)
  if(NOT KESTREL_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;HEADERS")
  add_library(${host} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
  set_target_properties(${host} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${host} PRIVATE ${arg_LINK})
  target_precompile_headers(${host} PRIVATE ${arg_HEADERS})
endfunction()

function(kestrel_use_pch target host)
  if(KESTREL_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()
