# SPDX-License-Identifier: MIT
# Qt's headers are the bulk of every file's compile time; with KESTREL_PCH
# they are parsed once per build. Five precompiled headers: Qt Core alone for
# the Qt Core floors (base, store, the board), Qt Core, SerialPort and Network
# (the network ports' host lookup) for the serial and wire floors, Widgets
# alone for the widgets floor, Widgets, SerialPort and Network for the floors
# above it, tools and fuzz targets, and those and
# QtTest for the tests. A target
# takes one over with kestrel_use_pch(); sharing works because the targets of
# one host are built with the same options and Qt libraries' definitions (a
# Qt Core floor never sees a widget header).
option(KESTREL_PCH "Precompile the Qt headers" ON)

set(KESTREL_PCH_CORE_HEADERS
  <QByteArray> <QElapsedTimer> <QFile> <QFileInfo> <QList> <QObject> <QString> <QStringList> <QTimer>)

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
