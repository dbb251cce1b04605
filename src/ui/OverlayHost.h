#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class OverlayCenter;
class SpringAnimator;
class QVariantAnimation;

// One layer of the overlay host (popup, modal or dialog): a full-size sheet with an optional
// dimming backdrop that closes the overlays when clicked, holding one content widget. It
// animates in (spring) and fades out (0.12 s ease-out) by drawing a snapshot of its content.
// A dimming layer draws the window beneath it from a picture while it moves (see
// takePictureBeneath()), so a frame costs a few image copies instead of a repaint of the page.
class OverlayLayer : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Popup,
        Modal,
        Dialog
    };

    OverlayLayer(Kind kind, QWidget *parent);

    Kind kind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    // Takes `content` over and shows it at `position` (or centred when no position is given). Once
    // it shows, the keyboard goes to `focus` (else its first control) unless it is inside already.
    void open(QWidget *content, std::optional<QPointF> position = std::nullopt, QWidget *focus = nullptr);
    // Fades the content out, then deletes it.
    void close();
    void reposition(std::optional<QPointF> position);
    bool isOpen() const { return !m_content.isNull(); }
    // Open and not on its way out.
    bool isShowing() const { return m_content && !m_closing; }
    // 0…1: how far the layer has come in.
    qreal presence() const { return m_presence; }

    // A dimming layer that is coming in: takes the picture of the window beneath (its host's
    // OverlayHost::pictureBeneath()), drawn in place of the live window while the layer moves.
    // Kept while the layer stays open and nothing beneath it repaints, so its fade-out starts
    // without painting the page; taken anew at the close otherwise.
    void takePictureBeneath();
    // Lets go of the picture: the window beneath shows live again.
    void dropPictureBeneath();
    // Whether frames are drawn from the picture now.
    bool drawsPictureBeneath() const;

Q_SIGNALS:
    void backdropClicked();
    // The layer finished closing and is hidden.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void setPresence(qreal presence);
    void finishClose();
    void takeKeyboard();
    bool isMoving() const { return m_comingIn || m_closing; }
    // Opaque while the picture is drawn, so nothing beneath is painted for a frame.
    void syncOpaque();

    Kind m_kind;
    QPointer<QWidget> m_content;
    std::optional<QPointF> m_position;
    qreal m_presence = 0;
    bool m_closing = false;
    QPointer<QWidget> m_focus;
    QPixmap m_snapshot;
    QRect m_snapshotRect;
    QPixmap m_beneath;
    bool m_comingIn = false;
    // The next paint is the layer's own (the live content shown): it says nothing of the window.
    bool m_ownPaint = false;
    SpringAnimator *m_in;
    QVariantAnimation *m_out;
};

// The overlay host of a window: a transparent layer over `content` (the window's central widget)
// that owns the window's OverlayCenter and shows its popup, modal and dialog above the content.
// While nothing is open it is hidden, so every click and key reaches the content. While something
// is open the keyboard stays in the topmost overlay: Tab and Shift+Tab go round its controls only,
// and closing gives the keyboard back to where it was.
class OverlayHost : public QWidget
{
    Q_OBJECT
public:
    // Installs the host over `content` (the kit's gxOverlayHost()).
    static OverlayHost *install(QWidget *content);

    OverlayCenter *center() const { return m_center; }
    OverlayLayer *layer(OverlayLayer::Kind kind) const;
    // The content as it is drawn without the overlays, at the window's pixel ratio; null while a
    // layer other than `layer` shows, which a picture would leave out.
    QPixmap pictureBeneath(const OverlayLayer *layer) const;

    // The open overlay in front: the dialog, else the modal, else the popup; null when none is open.
    OverlayLayer *topLayer() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    explicit OverlayHost(QWidget *content);
    void syncPopup();
    void syncDialog();
    void syncModal();
    void updateVisibility();
    // A layer opens: the others draw the window live again, so none hides it.
    void opening(OverlayLayer *layer);
    void maybeHide();
    // Once everything is closed: the keyboard goes back to the widget that had it before.
    void giveFocusBack();

    OverlayCenter *m_center;
    OverlayLayer *m_popup;
    OverlayLayer *m_modal;
    OverlayLayer *m_dialog;
    QPointer<QWidget> m_focusBefore;
    bool m_holdsFocus = false; // an overlay took the keyboard; m_focusBefore is where it was
};
