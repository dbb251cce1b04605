/*
 * Builds a page heading: a small tape label stacked over a large themed title in a left-hand
 * block, with an optional trailing widget at the right, aligned to the bottom of the row; the
 * accessors read and write the labels' own text.
 */
#include "ui/PageHeader.h"

#include "ui/DashboardFonts.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &eyebrow, const QString &title, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_eyebrow(new TapeLabel(eyebrow, -1.5, Theme::tape)),
      m_title(new ThemedLabel(title, DashboardFonts::display(42), Theme::ink, true)), m_trailing(trailing)
{
    // The page's title heads the page for screen readers too.
    KitAccessible::markHeading(m_title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *block = new QVBoxLayout;
    block->setSpacing(8);
    block->addWidget(m_eyebrow, 0, Qt::AlignLeft);
    block->addWidget(m_title);
    // Stretch 1 gives the text block all the spare width, so the trailing widget keeps only its
    // own size at the right edge.
    row->addLayout(block, 1);
    if (m_trailing)
        row->addWidget(m_trailing, 0, Qt::AlignBottom);
}

QString PageHeader::eyebrow() const
{
    return m_eyebrow->text();
}

void PageHeader::setEyebrow(const QString &eyebrow)
{
    m_eyebrow->setText(eyebrow);
}

QString PageHeader::title() const
{
    return m_title->text();
}
