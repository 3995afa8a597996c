#pragma once
// Enumerations shared by both programs and their QML pages (QML type "WzEnum").
#include <QObject>

class WzEnum : public QObject {
    Q_OBJECT
public:
    explicit WzEnum(QObject *parent = nullptr) : QObject(parent) {}

    enum ImageSource { Capture = 0, Open = 1 };
    Q_ENUM(ImageSource)

    // Result of every image read and automatic window.
    enum ErrorCode { Success = 0, FileNotFound = 1, CannotOpen = 2, NullBuffer = 3, UnsupportedFormat = 4 };
    Q_ENUM(ErrorCode)

    enum RGBChannel { Null = 0, Red = 1, Green = 2, Blue = 3 };
    Q_ENUM(RGBChannel)

    enum LightType {
        Light_None = 0,
        Light_WhiteUp = 1,
        Light_UvReflex = 2,
        Light_WhiteDown = 3,
        Light_UvPenetrate = 4,
        Light_Red = 5,
        Light_Green = 6,
        Light_Blue = 7,
        Light_BluePenetrate = 8,
        Light_UvReflex1 = 9,
        Light_UvReflex2 = 10
    };
    Q_ENUM(LightType)

    enum CaptureMode { CaptureMode_Chemi = 0, CaptureMode_RNA_DNA = 1, CaptureMode_Protein = 2, CaptureMode_Fluor = 3 };
    Q_ENUM(CaptureMode)

    // The analysis view's current tool (analysis program).
    enum AnalysisAction {
        AnalysisActionNone = 0,
        ManualAddArea = 1,
        ManualAddLane = 2,
        ManualAddBand = 3,
        RemoveArea = 4,
        RemoveLane = 5,
        RemoveBand = 6,
        AutoLane = 7,
        AutoBand = 8,
        SelectBackground = 9,
        HorizontalRotate = 10,
        CropImage = 11,
        AddRectangle = 12,
        AddEllipse = 13,
        AddArrow = 14,
        AddText = 15,
        DeleteAnnotation = 16
    };
    Q_ENUM(AnalysisAction)

    // Kinds of painted annotation items (analysis program).
    enum PaintedItemType { ItemTypeNone = 0, ItemTypeText = 1, ItemTypeRectangle = 2, ItemTypeEllipse = 3, ItemTypeArrow = 4 };
    Q_ENUM(PaintedItemType)

    // Registers the enums with the meta-type system (for queued signals and QVariant).
    static void registerMetaTypes();
};

