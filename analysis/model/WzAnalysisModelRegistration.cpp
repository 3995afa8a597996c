/*
 * Makes the gel and chemi results models creatable from QML, under one module name at version 1.0.
 */
#include "WzAnalysisModelRegistration.h"

#include "WzChemiAnalysisResultsModel.h"
#include "WzGelAnalysisResultsModel.h"

#include <QQmlEngine>

void registerAnalysisModelTypes()
{
    qmlRegisterType<WzGelAnalysisResultsModel>("WzAnalysisResultsModel", 1, 0, "WzGelAnalysisResultsModel");
    qmlRegisterType<WzChemiAnalysisResultsModel>("WzAnalysisResultsModel", 1, 0, "WzChemiAnalysisResultsModel");
}
