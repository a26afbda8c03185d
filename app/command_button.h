#pragma once
#include <QPushButton>

namespace cheheng {

// A command button of the main window: its caption wraps onto as many lines as the
// narrow button needs, breaking between characters, as captions of the Chinese
// desktop do. Three looks: the system's button face, or a flat coloured face.
class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    enum class Look { Standard, Cyan, Pink };

    CommandButton(const QString& name, const QString& caption, Look look, QWidget* parent);
    Look look() const { return look_; }

    static QColor faceColour(Look look); // invalid for Standard

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Look look_;
};

} // namespace cheheng
