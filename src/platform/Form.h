#pragma once

#include "platform/DragDrop.h"

#include <QMargins>
#include <QWidget>

namespace platform {

enum class BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class FormStyle { fsNormal, fsStayOnTop };
enum class WindowState { wsNormal, wsMinimized, wsMaximized };

// A top-level window (or one embedded in a panel) in the class library's terms: outer bounds
// with the frame included, border and form style (each change replaces the native window),
// OnShow the first time it comes on screen since its native window was made, aligned children,
// and the dropped-files message.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);

    // Outer bounds; where the window manager's frame is unknown (none, as under Xvfb) they
    // equal the client bounds.
    int left() const;
    int top() const;
    int outerWidth() const;
    int outerHeight() const;
    void setLeft(int left);
    void setTop(int top);
    void setOuterWidth(int width);
    void setOuterHeight(int height);
    void setBounds(int left, int top, int width, int height);
    QPoint clientToScreen(const QPoint &client) const { return mapToGlobal(client); }

    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    FormStyle formStyle() const { return m_formStyle; }
    void setFormStyle(FormStyle style);
    // Keeps the window above others whatever its form style (the full-screen window); a change
    // of the resulting hint replaces the native window like a style change.
    bool keepAbove() const { return m_keepAbove; }
    void setKeepAbove(bool on);
    WindowState vclWindowState() const;
    void setVclWindowState(WindowState state);

    // Centre on the primary screen when first shown.
    void setScreenCenter(bool on) { m_screenCenter = on; }

    // Called with every drop once DragAcceptFiles is on; the handler must DragFinish it.
    virtual void dropFiles(HDROP drop);

signals:
    // OnShow.
    void shown();
    // The native window was replaced (border or form style changed).
    void handleRecreated();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Qt::WindowFlags styleFlags() const;
    void recreateWindow(Qt::WindowFlags flags);
    void markHandleRecreated();
    QMargins frameMargins() const;
    BorderStyle m_borderStyle = BorderStyle::bsSizeable;
    FormStyle m_formStyle = FormStyle::fsNormal;
    bool m_keepAbove = false;
    mutable QMargins m_frame; // the frame last reported for this window
    bool m_screenCenter = false;
    bool m_centred = false;
    bool m_shownSinceHandle = false;
};

} // namespace platform
