/*
 * Turns any double click on the table into openImages() instead of editing a cell.
 */
#include "myTableWidget.h"

myTableWidget::myTableWidget(QWidget *parent)
    : QTableWidget(parent)
{
}

void myTableWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    emit openImages();
}
