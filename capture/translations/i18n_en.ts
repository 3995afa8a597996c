<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>About</name>
    <message>
        <source>尼沃成像</source>
        <translation>Nivo Imaging</translation>
    </message>
    <message>
        <source>相机: %1    控制器: %2</source>
        <translation>Camera: %1    Controller: %2</translation>
    </message>
    <message>
        <source>虚拟机箱</source>
        <translation>virtual cabinet</translation>
    </message>
    <message>
        <source>真实设备</source>
        <translation>real device</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AdminSetting</name>
    <message>
        <source>管理员密码:</source>
        <translation>Administrator password:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>化学发光</source>
        <translation>Chemi</translation>
    </message>
    <message>
        <source>核酸胶</source>
        <translation>DNA/RNA</translation>
    </message>
    <message>
        <source>蛋白胶</source>
        <translation>Protein</translation>
    </message>
    <message>
        <source>红色荧光</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿色荧光</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色荧光</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>滤镜轮</source>
        <translation>Filter wheel</translation>
    </message>
    <message>
        <source>其它选项</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>预览时间</source>
        <translation>Preview exposure</translation>
    </message>
    <message>
        <source>自定义滤镜轮</source>
        <translation>Custom filter wheel</translation>
    </message>
    <message>
        <source>8位滤镜轮</source>
        <translation>8-position filter wheel</translation>
    </message>
    <message>
        <source>颜色: </source>
        <translation>Colour: </translation>
    </message>
    <message>
        <source>波长: </source>
        <translation>Wavelength: </translation>
    </message>
    <message>
        <source>显示像素合并选项</source>
        <translation>Show binning option</translation>
    </message>
    <message>
        <source>灰度累积模式拍摄后的图片曝光时间也累加</source>
        <translation>Accumulate exposure time of image with gray accumulation mode</translation>
    </message>
    <message>
        <source>定时设置滤镜轮</source>
        <translation>Set the filter wheel periodically</translation>
    </message>
    <message>
        <source>打开数据目录</source>
        <translation>Open the data folder</translation>
    </message>
    <message>
        <source>打开日志工具</source>
        <translation>Open the log viewer tool</translation>
    </message>
    <message>
        <source>Q 相机慢速预览</source>
        <translation>Q camera slow preview</translation>
    </message>
    <message>
        <source>显示单独的蓝光透射按钮</source>
        <translation>Show a separate blue transmission button</translation>
    </message>
    <message>
        <source>隐藏紫外透射按钮</source>
        <translation>Hide the UV transmission button</translation>
    </message>
    <message>
        <source>隐藏切胶按钮</source>
        <translation>Hide the gel-cutting button</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AdvOptions</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>格式：十六进制的厂商号和产品号成对出现，以逗号分隔，例如 59A1,17D4</source>
        <translation>Format: hexadecimal vendor and product ids in pairs, separated by commas, for example 59A1,17D4</translation>
    </message>
</context>
<context>
    <name>ApertureSlider</name>
    <message>
        <source>光圈</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>暗</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>亮</source>
        <translation>Bright</translation>
    </message>
</context>
<context>
    <name>AreaFocus</name>
    <message>
        <source>请划选一个聚焦区域</source>
        <translation>Please select a focus area</translation>
    </message>
</context>
<context>
    <name>CanNotUse</name>
    <message>
        <source>本软件已经运行了一个，不能重复打开</source>
        <translation>This software has run an instance, can not be repeated to open</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CaptureColumn</name>
    <message>
        <source>样品名</source>
        <translation>Sample Name</translation>
    </message>
    <message>
        <source>预览开关</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>曝光时间</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>10分</source>
        <translation>10 Min.</translation>
    </message>
    <message>
        <source>5分</source>
        <translation>5 Min.</translation>
    </message>
    <message>
        <source>3分</source>
        <translation>3 Min.</translation>
    </message>
    <message>
        <source>1分</source>
        <translation>1 Min.</translation>
    </message>
    <message>
        <source>30秒</source>
        <translation>30 Sec.</translation>
    </message>
    <message>
        <source>10秒</source>
        <translation>10 Sec.</translation>
    </message>
    <message>
        <source>5秒</source>
        <translation>5 Sec.</translation>
    </message>
    <message>
        <source>手动曝光</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>自动曝光</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>多帧拍摄</source>
        <translation>Multiframe Mode</translation>
    </message>
    <message>
        <source>多帧拍摄设置</source>
        <translation>Setting</translation>
    </message>
</context>
<context>
    <name>CaptureParams</name>
    <message>
        <source>光源</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>无光源</source>
        <translation>No light</translation>
    </message>
    <message>
        <source>白光反射</source>
        <translation>White</translation>
    </message>
    <message>
        <source>紫外反射</source>
        <translation>UV</translation>
    </message>
    <message>
        <source>蓝白光透射</source>
        <translation>LED Plate</translation>
    </message>
    <message>
        <source>紫外透射</source>
        <translation>UV Plate</translation>
    </message>
    <message>
        <source>红色荧光</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿色荧光</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色荧光</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>蓝光透射</source>
        <translation>Blue Trans</translation>
    </message>
    <message>
        <source>滤镜</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>光圈</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>像素合并</source>
        <translation>Binning</translation>
    </message>
    <message>
        <source>曝光时间</source>
        <translation>Exposure</translation>
    </message>
</context>
<context>
    <name>CapturePlan</name>
    <message>
        <source>化学发光</source>
        <translation>Chemi</translation>
    </message>
    <message>
        <source>核酸胶</source>
        <translation>DNA/RNA</translation>
    </message>
    <message>
        <source>蛋白胶</source>
        <translation>Protein</translation>
    </message>
    <message>
        <source>荧光</source>
        <translation>Fluorescence</translation>
    </message>
</context>
<context>
    <name>CaptureProgress</name>
    <message>
        <source>正在初始化</source>
        <translation>Initializing</translation>
    </message>
    <message>
        <source>取消拍摄</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ColorChannelPanel</name>
    <message>
        <source>红色通道</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿色通道</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色通道</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>取消叠加</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请先选择一张图片</source>
        <translation>Please select a picture first</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Fluorescence</name>
    <message>
        <source>荧光光源和滤镜轮</source>
        <translation>Fluorescence Module</translation>
    </message>
    <message>
        <source>红色荧光</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿色荧光</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色荧光</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>&lt;空&gt;</source>
        <translation>&lt;empty&gt;</translation>
    </message>
</context>
<context>
    <name>Focus2</name>
    <message>
        <source>调整聚焦超时(%1)</source>
        <translation>Focus adjustment timed out (%1)</translation>
    </message>
    <message>
        <source>清晰度: %1</source>
        <translation>Sharpness: %1</translation>
    </message>
    <message>
        <source>各层: %1</source>
        <translation>Layers: %1</translation>
    </message>
</context>
<context>
    <name>GrayWindowPanel</name>
    <message>
        <source>显示灰阶</source>
        <translation>Grey scale display range</translation>
    </message>
    <message>
        <source>自动调整</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Calculate</translation>
    </message>
</context>
<context>
    <name>ImageExportProgress</name>
    <message>
        <source>正在导出 %1/%2</source>
        <translation>Exporting %1/%2</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ImageFileActions</name>
    <message>
        <source>使用了伪彩时无法保存为8位的图片</source>
        <translation>8 bit image cannot be saved with pseudo color</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>不能覆盖正在显示的图片或它的白光图</source>
        <translation>The image shown, its marker and its thumbnail cannot be overwritten</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved successfully</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failure</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>已保存 %1 张图片, %2 张失败</source>
        <translation>%1 images saved, %2 failed</translation>
    </message>
    <message>
        <source>已取消, %1 张未导出</source>
        <translation>Cancelled, %1 not exported</translation>
    </message>
    <message>
        <source>无法启动分析软件</source>
        <translation>The analysis software cannot be started</translation>
    </message>
    <message>
        <source>请稍候, 正在打开分析软件</source>
        <translation>Please wait while the analysis software is opened</translation>
    </message>
    <message>
        <source>分析软件无法打开这张图片</source>
        <translation>The analysis software could not open this image</translation>
    </message>
    <message>
        <source>分析软件没有响应</source>
        <translation>The analysis software did not respond</translation>
    </message>
    <message>
        <source>批量导出图片</source>
        <translation>Batch Export</translation>
    </message>
    <message>
        <source>打开图片文件</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>另存图片</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>16位TIFF(*.tif)</source>
        <translation>16bit TIFF(*.tif)</translation>
    </message>
    <message>
        <source>8位 TIFF(*.tif)</source>
        <translation>8bit TIFF(*.tif)</translation>
    </message>
    <message>
        <source>24位 TIFF(*.tif)</source>
        <translation>24bit TIFF(*.tif)</translation>
    </message>
    <message>
        <source>%1 已存在, 要替换吗？</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ImageInfoBlock</name>
    <message>
        <source>图片信息</source>
        <translation>Image Information</translation>
    </message>
    <message>
        <source>样品名:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>曝光时间:</source>
        <translation>Exposure:</translation>
    </message>
    <message>
        <source>拍摄时间:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>存储位置:</source>
        <translation>Path:</translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation>Copied to clipboard</translation>
    </message>
</context>
<context>
    <name>ImagePathSelect</name>
    <message>
        <source>请选择一个图片存储目录:</source>
        <translation>Please select a image save path:</translation>
    </message>
    <message>
        <source>无效目录，请重新选择</source>
        <translation>Invalid path, please choose again</translation>
    </message>
    <message>
        <source>选择...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ImageSidePanel</name>
    <message>
        <source>反色</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>化学发光</source>
        <translation>Chemi</translation>
    </message>
    <message>
        <source>白光图</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>手动设置白光图</source>
        <translation>Set marker</translation>
    </message>
    <message>
        <source>重新拍摄白光图</source>
        <translation>Recapture marker</translation>
    </message>
    <message>
        <source>没有指定白光图片, 所以无法显示</source>
        <translation>No white light image is specified, so it cannot be displayed</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>现在指定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>伪彩</source>
        <translation>Pseudo Color</translation>
    </message>
    <message>
        <source>在图片中显示 ColorBar</source>
        <translation>Show color bar in image</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>分析</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>另存为16位白底图</source>
        <translation>Save 16-bit white bg</translation>
    </message>
</context>
<context>
    <name>ImageViewArea</name>
    <message>
        <source>没有打开的图片</source>
        <translation>No image open</translation>
    </message>
</context>
<context>
    <name>ImageZoomBar</name>
    <message>
        <source>适合</source>
        <translation>Fit</translation>
    </message>
</context>
<context>
    <name>LensControl</name>
    <message>
        <source>电动镜头</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>定位到第1层</source>
        <translation>Layer 1</translation>
    </message>
    <message>
        <source>定位到第2层</source>
        <translation>Layer 2</translation>
    </message>
    <message>
        <source>定位到第3层</source>
        <translation>Layer 3</translation>
    </message>
    <message>
        <source>定位到第4层</source>
        <translation>Layer 4</translation>
    </message>
    <message>
        <source>划选区域自动聚焦</source>
        <translation>Area autofocus</translation>
    </message>
    <message>
        <source>聚焦近</source>
        <translation>Focus Near</translation>
    </message>
    <message>
        <source>聚焦远</source>
        <translation>Focus Far</translation>
    </message>
    <message>
        <source>开始自动聚焦</source>
        <translation>Start autofocus</translation>
    </message>
</context>
<context>
    <name>Light</name>
    <message>
        <source>辅助和透射光源</source>
        <translation>Light Source</translation>
    </message>
    <message>
        <source>白光反射</source>
        <translation>White</translation>
    </message>
    <message>
        <source>紫外反射</source>
        <translation>UV</translation>
    </message>
    <message>
        <source>蓝白光透射</source>
        <translation>LED Plate</translation>
    </message>
    <message>
        <source>紫外透射</source>
        <translation>UV Plate</translation>
    </message>
    <message>
        <source>白光透射</source>
        <translation>Trans white</translation>
    </message>
    <message>
        <source>蓝光透射</source>
        <translation>Blue white</translation>
    </message>
    <message>
        <source>切胶</source>
        <translation>Gel cutting</translation>
    </message>
</context>
<context>
    <name>MultiCapture</name>
    <message>
        <source>请把时间根据从小到大排序</source>
        <translation>Please sort the time from smallest to largest</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>当前光源下只能拍摄单帧</source>
        <translation>Only single frames can be captured under this light</translation>
    </message>
    <message>
        <source>请先新增曝光时间</source>
        <translation>Please add an exposure time first</translation>
    </message>
    <message>
        <source>曝光时间不能为0</source>
        <translation>The exposure time cannot be 0</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>灰度累积</source>
        <translation>Grey Accumulation</translation>
    </message>
    <message>
        <source>灰度序列</source>
        <translation>Gray Sequence</translation>
    </message>
    <message>
        <source>时间累积</source>
        <translation>Time Accumulation</translation>
    </message>
    <message>
        <source>时间序列</source>
        <translation>Time Series</translation>
    </message>
    <message>
        <source>累积数量</source>
        <translation>Image Quantity</translation>
    </message>
    <message>
        <source>累积时间</source>
        <translation>Interval Time</translation>
    </message>
    <message>
        <source>共 %1 帧, 总曝光时间 %2</source>
        <translation>%1 frames, total exposure %2</translation>
    </message>
    <message>
        <source>开始拍摄</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PageCapture</name>
    <message>
        <source>拍摄</source>
        <translation type="vanished">Capture</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>相机未连接</source>
        <translation>Camera not found</translation>
    </message>
    <message>
        <source>拍摄失败</source>
        <translation>The capture failed</translation>
    </message>
    <message>
        <source>正在取消</source>
        <translation>Canceling</translation>
    </message>
    <message>
        <source>拍摄时柜门被打开</source>
        <translation>The door was opened during the capture</translation>
    </message>
    <message>
        <source>相机已连接</source>
        <translation>Camera connected</translation>
    </message>
    <message>
        <source>相机已断开</source>
        <translation>Camera disconnected</translation>
    </message>
    <message>
        <source>正在连接相机</source>
        <translation>Camera connecting</translation>
    </message>
    <message>
        <source>正在初始化</source>
        <translation>Initializing</translation>
    </message>
    <message>
        <source>正在自动曝光</source>
        <translation>Auto exposing</translation>
    </message>
    <message>
        <source>正在曝光</source>
        <translation>Exposing</translation>
    </message>
    <message>
        <source>正在处理图片</source>
        <translation>Image processing</translation>
    </message>
    <message>
        <source>图片已保存，但未能写入图片目录</source>
        <translation>The image was saved but could not be added to the image list</translation>
    </message>
    <message>
        <source>化学发光</source>
        <translation type="vanished">Chemi</translation>
    </message>
    <message>
        <source>核酸胶</source>
        <translation type="vanished">DNA/RNA</translation>
    </message>
    <message>
        <source>蛋白胶</source>
        <translation type="vanished">Protein</translation>
    </message>
    <message>
        <source>荧光</source>
        <translation type="vanished">Fluorescence</translation>
    </message>
    <message>
        <source>样品名</source>
        <translation type="vanished">Sample Name</translation>
    </message>
    <message>
        <source>预览开关</source>
        <translation type="vanished">Preview</translation>
    </message>
    <message>
        <source>曝光时间</source>
        <translation type="vanished">Exposure</translation>
    </message>
    <message>
        <source>手动曝光</source>
        <translation type="vanished">Manual</translation>
    </message>
    <message>
        <source>自动曝光</source>
        <translation type="vanished">Auto</translation>
    </message>
    <message>
        <source>正在调整硬件</source>
        <translation>Hardwares adjusting</translation>
    </message>
    <message>
        <source>请先打开预览</source>
        <translation>Please open the preview first</translation>
    </message>
    <message>
        <source>镜头的层位置尚未校准, 无法自动聚焦</source>
        <translation>The lens layers are not calibrated, auto focus is not possible</translation>
    </message>
    <message>
        <source>当前没有开启预览, 这样在拍摄后无法叠加 Marker 图片, 请在下面作出选择:</source>
        <translation>Preview is not on, so the marker image cannot be overlaid after captured. Please make a selection below:</translation>
    </message>
    <message>
        <source>开启预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>确定拍摄</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>自动保存Marker图时发生了意外, 请点击“确定”按钮后重新拍摄。</source>
        <translation>An accident occurred during the automatic saving of Marker, please click &quot;OK&quot; button and re-capture.</translation>
    </message>
    <message>
        <source>当前光源下只能拍摄单帧</source>
        <translation>Only single frames can be captured under this light</translation>
    </message>
    <message>
        <source>USB通信响应超时，可尝试拔插USB数据线</source>
        <translation>USB timeout, please reconnect the USB cable</translation>
    </message>
    <message>
        <source>没有发现可用的主控器</source>
        <translation>No available controller was found</translation>
    </message>
    <message>
        <source>发现多个主控器, 无法确定使用哪一个, 请只连接一个</source>
        <translation>Several controllers were found and none was chosen, please connect only one</translation>
    </message>
    <message>
        <source>相机温度: </source>
        <translation>Camera Temp: </translation>
    </message>
    <message>
        <source>像素合并</source>
        <translation>Binning</translation>
    </message>
    <message>
        <source>自动聚焦失败, 没有找到清晰的层</source>
        <translation>Auto focus failed: no sharp layer was found</translation>
    </message>
    <message>
        <source>正在自动聚焦</source>
        <translation>Auto focusing</translation>
    </message>
    <message>
        <source>正在预览, 但没有打开光源</source>
        <translation>Previewing, but no light is on</translation>
    </message>
</context>
<context>
    <name>PageImage</name>
    <message>
        <source>图片</source>
        <translation type="vanished">Images</translation>
    </message>
    <message>
        <source>不支持的文件格式, 请打开16位TIFF图片</source>
        <translation>Unsupported file format, please open 16 bit TIFF image</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>使用了伪彩时无法保存为8位的图片</source>
        <translation type="vanished">8 bit image cannot be saved with pseudo color</translation>
    </message>
    <message>
        <source>不能覆盖正在显示的图片或它的白光图</source>
        <translation type="vanished">The image shown, its marker and its thumbnail cannot be overwritten</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation type="vanished">Saved successfully</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation type="vanished">Save failure</translation>
    </message>
    <message>
        <source>无法启动分析软件</source>
        <translation type="vanished">The analysis software cannot be started</translation>
    </message>
    <message>
        <source>请稍候, 正在打开分析软件</source>
        <translation type="vanished">Please wait while the analysis software is opened</translation>
    </message>
    <message>
        <source>分析软件无法打开这张图片</source>
        <translation type="vanished">The analysis software could not open this image</translation>
    </message>
    <message>
        <source>分析软件没有响应</source>
        <translation type="vanished">The analysis software did not respond</translation>
    </message>
    <message>
        <source>没有打开的图片</source>
        <translation type="vanished">No image open</translation>
    </message>
    <message>
        <source>适合</source>
        <translation type="vanished">Fit</translation>
    </message>
    <message>
        <source>确定删除吗？</source>
        <translation>Are you sure to delete?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>显示灰阶</source>
        <translation type="vanished">Grey scale display range</translation>
    </message>
    <message>
        <source>自动调整</source>
        <translation type="vanished">Auto</translation>
    </message>
    <message>
        <source>计算</source>
        <translation type="vanished">Calculate</translation>
    </message>
    <message>
        <source>反色</source>
        <translation type="vanished">Invert</translation>
    </message>
    <message>
        <source>化学发光</source>
        <translation type="vanished">Chemi</translation>
    </message>
    <message>
        <source>白光图</source>
        <translation type="vanished">Marker</translation>
    </message>
    <message>
        <source>没有指定白光图片, 所以无法显示</source>
        <translation type="vanished">No white light image is specified, so it cannot be displayed</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation type="vanished">Ok</translation>
    </message>
    <message>
        <source>伪彩</source>
        <translation type="vanished">Pseudo Color</translation>
    </message>
    <message>
        <source>在图片中显示 ColorBar</source>
        <translation type="vanished">Show color bar in image</translation>
    </message>
    <message>
        <source>图片信息</source>
        <translation type="vanished">Image Information</translation>
    </message>
    <message>
        <source>样品名:</source>
        <translation type="vanished">Name:</translation>
    </message>
    <message>
        <source>曝光时间:</source>
        <translation type="vanished">Exposure:</translation>
    </message>
    <message>
        <source>拍摄时间:</source>
        <translation type="vanished">Time:</translation>
    </message>
    <message>
        <source>存储位置:</source>
        <translation type="vanished">Path:</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation type="vanished">Save As</translation>
    </message>
    <message>
        <source>分析</source>
        <translation type="vanished">Analyze</translation>
    </message>
    <message>
        <source>另存图片</source>
        <translation type="vanished">Save As</translation>
    </message>
    <message>
        <source>16位TIFF(*.tif)</source>
        <translation type="vanished">16bit TIFF(*.tif)</translation>
    </message>
    <message>
        <source>8位 TIFF(*.tif)</source>
        <translation type="vanished">8bit TIFF(*.tif)</translation>
    </message>
    <message>
        <source>24位 TIFF(*.tif)</source>
        <translation type="vanished">24bit TIFF(*.tif)</translation>
    </message>
    <message>
        <source>打开</source>
        <translation type="vanished">Open</translation>
    </message>
    <message>
        <source>打开图片文件</source>
        <translation type="vanished">Open Image</translation>
    </message>
    <message>
        <source>已保存 %1 张图片, %2 张失败</source>
        <translation type="vanished">%1 images saved, %2 failed</translation>
    </message>
    <message>
        <source>请选择图片格式:</source>
        <translation type="vanished">Please select image format:</translation>
    </message>
    <message>
        <source>批量导出图片</source>
        <translation type="vanished">Batch Export</translation>
    </message>
    <message>
        <source>请先选择一张图片</source>
        <translation type="vanished">Please select a picture first</translation>
    </message>
    <message>
        <source>手动设置白光图</source>
        <translation type="vanished">Set marker</translation>
    </message>
    <message>
        <source>重新拍摄白光图</source>
        <translation type="vanished">Recapture marker</translation>
    </message>
    <message>
        <source>现在指定</source>
        <translation type="vanished">Set</translation>
    </message>
    <message>
        <source>打印</source>
        <translation type="vanished">Print</translation>
    </message>
</context>
<context>
    <name>PageNav</name>
    <message>
        <source>拍摄</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
</context>
<context>
    <name>PageOption</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>图片存储目录:</source>
        <translation>Save Path:</translation>
    </message>
    <message>
        <source>选择...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>无效目录，请重新选择</source>
        <translation>Invalid path, please choose again</translation>
    </message>
    <message>
        <source>界面语言:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>自动保存附加16位白底原图</source>
        <translation>Auto save as 16bit white background TIF</translation>
    </message>
    <message>
        <source>另存叠加图时同时保存化学发光图和Marker图</source>
        <translation>Save the western and marker images at the same time when the overlay images are saved</translation>
    </message>
    <message>
        <source>只读取前100张图</source>
        <translation>Only the latest 100 images are read</translation>
    </message>
    <message>
        <source>（下次启动时生效）</source>
        <translation> (takes effect at the next start)</translation>
    </message>
    <message>
        <source>自动调整使用中值</source>
        <translation>Auto window uses the middle</translation>
    </message>
    <message>
        <source>调整灰阶实时生效</source>
        <translation>Adjustment of the display grey scales take effect in real time</translation>
    </message>
    <message>
        <source>记忆调整过的灰阶值</source>
        <translation>Remember the adjusted display grey scales for the specific images</translation>
    </message>
    <message>
        <source>过爆提醒</source>
        <translation>Overexposure hint</translation>
    </message>
    <message>
        <source>过爆阈值:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>提示颜色:</source>
        <translation>Color:</translation>
    </message>
    <message>
        <source>预览启用缩放</source>
        <translation>Enable preview zooming</translation>
    </message>
    <message>
        <source>启用日志</source>
        <translation>Log file</translation>
    </message>
    <message>
        <source>另存Tiff(8bit)时优化</source>
        <translation>Optimize the images, when they are saved as 8 bit TIF</translation>
    </message>
    <message>
        <source>拍摄后自动开始预览</source>
        <translation>Auto preview after image acquisition</translation>
    </message>
    <message>
        <source>检查Marker是否过暗</source>
        <translation>Check, if the Marker is too dark</translation>
    </message>
    <message>
        <source>阈值:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>请先设置有效的图片存储目录</source>
        <translation>Please set a valid image folder first</translation>
    </message>
    <message>
        <source>没有找到未登记的图片</source>
        <translation>No unlisted images were found</translation>
    </message>
    <message>
        <source>已将 %1 张图片加入图像目录</source>
        <translation>%1 image(s) added to the image catalogue</translation>
    </message>
    <message>
        <source>已将 %1 张图片加入图像目录，%2 张未能加入</source>
        <translation>%1 image(s) added to the image catalogue, %2 could not be added</translation>
    </message>
    <message>
        <source>找回未登记的图片</source>
        <translation>Recover unlisted images</translation>
    </message>
</context>
<context>
    <name>PreviewExposure</name>
    <message>
        <source>预览时间</source>
        <translation>Exposure</translation>
    </message>
</context>
<context>
    <name>PseudoColor</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SelectImageFormat</name>
    <message>
        <source>请选择图片格式:</source>
        <translation>Please select image format:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WhiteImageConfirm</name>
    <message>
        <source>保存Marker图时出现错误, 请重试</source>
        <translation>Error saving the marker image, please retry</translation>
    </message>
    <message>
        <source>获取Marker图时出现错误, 请重试</source>
        <translation>Error getting the marker image, please retry</translation>
    </message>
    <message>
        <source>正在获取白光图</source>
        <translation>Taking the white-light image</translation>
    </message>
    <message>
        <source>请放好样品, 白光图将作为Marker图片保存</source>
        <translation>Place the sample; the white-light image will be saved as its marker</translation>
    </message>
    <message>
        <source>确定拍摄</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消拍摄</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WzDatabaseService</name>
    <message>
        <source>图像目录正被其他程序使用，请稍后再试。</source>
        <translation>The image catalogue is in use by another program. Please try again shortly.</translation>
    </message>
    <message>
        <source>图像目录读写失败：%1</source>
        <translation>The image catalogue could not be read or written: %1</translation>
    </message>
    <message>
        <source>图像目录不可用。</source>
        <translation>The image catalogue is not available.</translation>
    </message>
    <message>
        <source>图像目录文件已损坏，已保留为 %1，并新建了一个空的图像目录。</source>
        <translation>The image catalogue file was damaged. It was kept as %1 and a new, empty catalogue was started.</translation>
    </message>
</context>
<context>
    <name>WzImageService</name>
    <message>
        <source>分析软件没有找到</source>
        <translation>Analysis software not found</translation>
    </message>
    <message>
        <source>分析软件无法启动</source>
        <translation>Analysis software could not be started</translation>
    </message>
    <message>
        <source>放大到最宽</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>整页可见</source>
        <translation>Fit page</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>竖向</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>每屏显示一页</source>
        <translation>Show single page</translation>
    </message>
    <message>
        <source>每屏显示两页</source>
        <translation>Show facing pages</translation>
    </message>
    <message>
        <source>每屏显示四页</source>
        <translation>Show overview of all pages</translation>
    </message>
    <message>
        <source>页面设置</source>
        <translation>Page setup</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print Preview</translation>
    </message>
</context>
<context>
    <name>WzRadioButton</name>
    <message>
        <source>RadioButton</source>
        <translation>RadioButton</translation>
    </message>
</context>
<context>
    <name>WzSwitch</name>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
</context>
<context>
    <name>WzUtils</name>
    <message>
        <source>分</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Sec.</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>Millisec.</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>sec</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>采集程序</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>分析程序</source>
        <translation type="vanished">Analysis</translation>
    </message>
    <message>
        <source>正在曝光，退出将丢失这次拍摄。确定退出吗？</source>
        <translation>An exposure is running; quitting loses this capture. Quit anyway?</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>控制器没有应答，灯可能没有切换</source>
        <translation>The controller did not answer; the light may not have switched</translation>
    </message>
    <message>
        <source>控制器未连接</source>
        <translation>The controller is not connected</translation>
    </message>
    <message>
        <source>控制器出错：%1</source>
        <translation>Controller error: %1</translation>
    </message>
</context>
</TS>
