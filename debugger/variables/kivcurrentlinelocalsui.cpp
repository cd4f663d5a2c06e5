/*
 * Passes an expression on to whoever listens to addToEvaluate().
 */
#include "kivcurrentlinelocalsui.h"

void KIVCurrentLineLocalsUi::addToEvaluations(const QString &expression)
{
    emit addToEvaluate(expression);
}
