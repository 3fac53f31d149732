#pragma once

#include <QTableWidget>

// The image table: a double click anywhere asks for images to add instead
// of editing a cell.
class myTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit myTableWidget(QWidget *parent = nullptr);

signals:
    void openImages();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
