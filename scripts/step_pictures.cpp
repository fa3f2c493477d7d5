// Draws the three pictures of the transfer wizard (connect the cable, switch on
// and transfer, unplug the cable) and saves them as 24-bit BMP files.
// Usage: step_pictures OUTPUT_FOLDER   (run with -platform offscreen if no display)
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;

const QColor kInk(40, 40, 40);
const QColor kCase(226, 230, 236);
const QColor kScreen(90, 140, 200);
const QColor kCable(60, 60, 60);
const QColor kOn(40, 170, 70);
const QColor kOff(200, 50, 50);
const QColor kAccent(230, 120, 20);

QFont CaptionFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("Noto Sans CJK JP"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void DrawPc(QPainter& p) {
    // Monitor, stand and keyboard on the left.
    p.setPen(QPen(kInk, 2));
    p.setBrush(kCase);
    p.drawRoundedRect(QRect(14, 40, 78, 58), 4, 4);
    p.setBrush(kScreen);
    p.drawRect(QRect(21, 47, 64, 44));
    p.setBrush(kCase);
    p.drawRect(QRect(44, 98, 18, 8));
    p.drawRoundedRect(QRect(26, 106, 54, 6), 2, 2);
    p.drawRoundedRect(QRect(12, 118, 82, 14), 3, 3);
    p.setPen(QPen(kInk, 1));
    for (int x = 18; x < 90; x += 8) p.drawLine(x, 122, x + 4, 122);
    for (int x = 20; x < 88; x += 8) p.drawLine(x, 127, x + 4, 127);
}

// The device on the right, with its POWER and WRITE switches.
void DrawDevice(QPainter& p, bool powerOn, bool writeOn) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(kCase);
    p.drawRoundedRect(QRect(150, 52, 76, 76), 6, 6);
    p.setFont(CaptionFont(9, true));
    p.drawText(QRect(150, 56, 76, 14), Qt::AlignCenter, QStringLiteral("21V"));

    auto drawSwitch = [&](int y, const QString& name, bool on) {
        p.setPen(QPen(kInk, 1));
        p.setFont(CaptionFont(9, false));
        p.drawText(QRect(154, y, 40, 14), Qt::AlignVCenter | Qt::AlignLeft, name);
        p.setBrush(on ? kOn : kOff);
        p.drawRoundedRect(QRect(196, y + 2, 24, 10), 3, 3);
        p.setPen(QPen(Qt::white, 1));
        p.setFont(CaptionFont(8, true));
        p.drawText(QRect(196, y + 1, 24, 12), Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    };
    drawSwitch(76, QStringLiteral("POWER"), powerOn);
    drawSwitch(96, QStringLiteral("WRITE"), writeOn);

    // Power lamp.
    p.setPen(QPen(kInk, 1));
    p.setBrush(powerOn ? kOn : QColor(150, 150, 150));
    p.drawEllipse(QPoint(162, 118), 4, 4);
}

// AC adapter below the device, its cord going up into the device.
void DrawAdapter(QPainter& p) {
    p.setPen(QPen(kCable, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath cord;
    cord.moveTo(212, 128);
    cord.cubicTo(212, 142, 200, 140, 196, 146);
    p.drawPath(cord);
    p.setBrush(QColor(70, 70, 70));
    p.drawRoundedRect(QRect(180, 146, 28, 16), 3, 3);
    p.setPen(QPen(kInk, 2));
    p.drawLine(186, 162, 186, 168);
    p.drawLine(202, 162, 202, 168);
}

// Serial cable from the PC to the device; `plugged` false leaves a gap at the device.
void DrawCable(QPainter& p, bool plugged) {
    p.setPen(QPen(kCable, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(92, 80);
    int end = plugged ? 150 : 126;
    path.cubicTo(112, 80, 112, 96, end - 8, 96);
    path.lineTo(end - 8, 96);
    p.drawPath(path);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(110, 110, 110));
    p.drawRect(QRect(end - 10, 91, 10, 10));
    if (!plugged) {
        // Socket on the device and an arrow showing the plug coming out.
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRect(146, 92, 4, 8));
        p.setPen(QPen(kAccent, 2));
        p.drawLine(142, 112, 124, 112);
        p.drawLine(124, 112, 130, 108);
        p.drawLine(124, 112, 130, 116);
    }
}

// Data moving between PC and device while the transfer runs.
void DrawTransferArrows(QPainter& p) {
    p.setPen(QPen(kAccent, 2));
    for (int i = 0; i < 3; ++i) {
        int x = 108 + i * 12;
        p.drawLine(x, 68, x + 8, 68);
        p.drawLine(x + 8, 68, x + 4, 64);
        p.drawLine(x + 8, 68, x + 4, 72);
    }
}

void DrawCaption(QPainter& p, const QString& step, const QString& text) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 70, 130));
    p.drawRect(QRect(0, 0, kWidth, 26));
    p.setPen(Qt::white);
    p.setFont(CaptionFont(13, true));
    p.drawText(QRect(8, 0, kWidth - 16, 26), Qt::AlignVCenter | Qt::AlignLeft, step + QStringLiteral("  ") + text);
}

QImage Canvas() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage Step1() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCaption(p, QStringLiteral("STEP 1"), QStringLiteral("通信ケーブルを接続"));
    DrawPc(p);
    DrawDevice(p, false, true);
    DrawAdapter(p);
    DrawCable(p, true);
    return image;
}

QImage Step2() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCaption(p, QStringLiteral("STEP 2"), QStringLiteral("電源を入れて転送"));
    DrawPc(p);
    DrawDevice(p, true, true);
    DrawAdapter(p);
    DrawCable(p, true);
    DrawTransferArrows(p);
    return image;
}

QImage Step3() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCaption(p, QStringLiteral("STEP 3"), QStringLiteral("通信ケーブルを外す"));
    DrawPc(p);
    DrawDevice(p, false, false);
    DrawAdapter(p);
    DrawCable(p, false);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: step_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = args.at(1);
    const QImage pictures[] = {Step1(), Step2(), Step3()};
    for (int i = 0; i < 3; ++i) {
        const QString path = folder + QStringLiteral("/Step%1.bmp").arg(i + 1);
        // Qt writes images without an indexed palette as 24-bit BMP.
        if (!pictures[i].save(path, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
