#pragma once

#include <QString>

class QLabel;
class QWidget;

// A plain-text label at (left, top), sized to its text.
QLabel *makeLabel(const QString &text, int left, int top, QWidget *parent);
