// Precompiled Qt headers. Only the modules the target links are included.
#pragma once

#ifdef __cplusplus
#include <QtCore/QtCore>
#ifdef QT_XML_LIB
#include <QtXml/QtXml>
#endif
#ifdef QT_NETWORK_LIB
#include <QtNetwork/QtNetwork>
#endif
#ifdef QT_GUI_LIB
#include <QtGui/QtGui>
#endif
#ifdef QT_WIDGETS_LIB
#include <QtWidgets/QtWidgets>
#endif
#ifdef QT_TESTLIB_LIB
#include <QtTest/QtTest>
#endif
#endif
