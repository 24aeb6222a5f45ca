/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: 127.0.0.1    Database: velmora_t_2077_20_765690
-- ------------------------------------------------------
-- Server version	10.11.19-MariaDB-0+deb12u1

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;

--
-- Table structure for table `caja`
--

DROP TABLE IF EXISTS `caja`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `caja` (
  `caja_id` int(11) NOT NULL,
  `caja_estado` varchar(255) NOT NULL DEFAULT 'cerrada',
  `caja_efectivo` decimal(12,2) NOT NULL DEFAULT 0.00,
  PRIMARY KEY (`caja_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `caja`
--

LOCK TABLES `caja` WRITE;
/*!40000 ALTER TABLE `caja` DISABLE KEYS */;
INSERT INTO `caja` VALUES
(1,'cerrada',0.00);
/*!40000 ALTER TABLE `caja` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `carrito_temporal`
--

DROP TABLE IF EXISTS `carrito_temporal`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `carrito_temporal` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `usuario_id` int(11) NOT NULL,
  `tab_id` int(11) NOT NULL,
  `carrito_data` longtext NOT NULL,
  `fecha_actualizacion` datetime NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_carrito_usuario_tab` (`usuario_id`,`tab_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `carrito_temporal`
--

LOCK TABLES `carrito_temporal` WRITE;
/*!40000 ALTER TABLE `carrito_temporal` DISABLE KEYS */;
/*!40000 ALTER TABLE `carrito_temporal` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `categoria`
--

DROP TABLE IF EXISTS `categoria`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `categoria` (
  `categoria_id` int(11) NOT NULL AUTO_INCREMENT,
  `categoria_nombre` varchar(255) NOT NULL,
  `categoria_ubicacion` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`categoria_id`),
  KEY `idx_categoria_nombre` (`categoria_nombre`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `categoria`
--

LOCK TABLES `categoria` WRITE;
/*!40000 ALTER TABLE `categoria` DISABLE KEYS */;
/*!40000 ALTER TABLE `categoria` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cliente`
--

DROP TABLE IF EXISTS `cliente`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cliente` (
  `cliente_id` int(11) NOT NULL AUTO_INCREMENT,
  `cliente_nombre` varchar(255) NOT NULL,
  `cliente_apellido` varchar(255) DEFAULT '',
  `cliente_numero_documento` varchar(255) DEFAULT NULL,
  `cliente_tipo_documento` varchar(255) DEFAULT 'V',
  `cliente_telefono` varchar(255) DEFAULT NULL,
  `cliente_provincia` varchar(255) DEFAULT NULL,
  `cliente_ciudad` varchar(255) DEFAULT NULL,
  `cliente_direccion` text DEFAULT NULL,
  `cliente_email` varchar(255) DEFAULT NULL,
  `cliente_limite_credito` decimal(12,2) NOT NULL DEFAULT 0.00,
  `cliente_estado` varchar(255) NOT NULL DEFAULT 'Activo',
  PRIMARY KEY (`cliente_id`),
  KEY `idx_cliente_nombre` (`cliente_nombre`),
  KEY `idx_cliente_documento` (`cliente_numero_documento`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cliente`
--

LOCK TABLES `cliente` WRITE;
/*!40000 ALTER TABLE `cliente` DISABLE KEYS */;
INSERT INTO `cliente` VALUES
(1,'Publico','','V-0','V','','N/A','N/A','N/A','N/A',0.00,'Activo');
/*!40000 ALTER TABLE `cliente` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cuenta_por_cobrar`
--

DROP TABLE IF EXISTS `cuenta_por_cobrar`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cuenta_por_cobrar` (
  `cuenta_id` int(11) NOT NULL AUTO_INCREMENT,
  `venta_codigo` varchar(255) NOT NULL,
  `cliente_id` int(11) DEFAULT NULL,
  `cuenta_monto_total` decimal(12,2) NOT NULL DEFAULT 0.00,
  `cuenta_saldo` decimal(12,2) NOT NULL DEFAULT 0.00,
  `cuenta_fecha_vencimiento` varchar(10) DEFAULT NULL,
  `cuenta_estado` varchar(255) NOT NULL DEFAULT 'pendiente',
  PRIMARY KEY (`cuenta_id`),
  KEY `idx_cxc_cliente` (`cliente_id`),
  KEY `idx_cxc_estado_vencimiento` (`cuenta_estado`,`cuenta_fecha_vencimiento`),
  KEY `fk_cxc_venta` (`venta_codigo`),
  CONSTRAINT `fk_cxc_venta` FOREIGN KEY (`venta_codigo`) REFERENCES `venta` (`venta_codigo`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cuenta_por_cobrar`
--

LOCK TABLES `cuenta_por_cobrar` WRITE;
/*!40000 ALTER TABLE `cuenta_por_cobrar` DISABLE KEYS */;
/*!40000 ALTER TABLE `cuenta_por_cobrar` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cuenta_por_cobrar_pago`
--

DROP TABLE IF EXISTS `cuenta_por_cobrar_pago`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cuenta_por_cobrar_pago` (
  `pago_id` int(11) NOT NULL AUTO_INCREMENT,
  `cuenta_id` int(11) NOT NULL,
  `pago_monto` decimal(12,2) NOT NULL,
  `pago_fecha` varchar(10) DEFAULT NULL,
  `pago_hora` varchar(8) DEFAULT NULL,
  `usuario_id` int(11) DEFAULT NULL,
  `metodo_pago_id` int(11) DEFAULT NULL,
  `metodo_pago_nombre` varchar(255) DEFAULT NULL,
  `caja_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`pago_id`),
  KEY `fk_cxc_pago_cuenta` (`cuenta_id`),
  CONSTRAINT `fk_cxc_pago_cuenta` FOREIGN KEY (`cuenta_id`) REFERENCES `cuenta_por_cobrar` (`cuenta_id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cuenta_por_cobrar_pago`
--

LOCK TABLES `cuenta_por_cobrar_pago` WRITE;
/*!40000 ALTER TABLE `cuenta_por_cobrar_pago` DISABLE KEYS */;
/*!40000 ALTER TABLE `cuenta_por_cobrar_pago` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `empresa_config`
--

DROP TABLE IF EXISTS `empresa_config`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `empresa_config` (
  `empresa_config_id` int(11) NOT NULL,
  `empresa_nombre` varchar(255) DEFAULT '',
  `empresa_telefono` varchar(255) DEFAULT '',
  `empresa_email` varchar(255) DEFAULT '',
  `empresa_direccion` text DEFAULT NULL,
  `empresa_rif` varchar(255) DEFAULT '',
  `preferencia_tasa` varchar(255) NOT NULL DEFAULT 'BCV',
  `mod_licoreria` tinyint(1) NOT NULL DEFAULT 0,
  `mod_panaderia` tinyint(1) NOT NULL DEFAULT 0,
  `mod_restaurante` tinyint(1) NOT NULL DEFAULT 0,
  `setup_completado` tinyint(1) NOT NULL DEFAULT 0,
  `db_sync_enabled` tinyint(1) NOT NULL DEFAULT 0,
  `db_host` varchar(255) DEFAULT '',
  `db_user` varchar(255) DEFAULT '',
  `db_pass` varchar(255) DEFAULT '',
  `db_name` varchar(255) DEFAULT '',
  `db_port` varchar(255) DEFAULT '',
  PRIMARY KEY (`empresa_config_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `empresa_config`
--

LOCK TABLES `empresa_config` WRITE;
/*!40000 ALTER TABLE `empresa_config` DISABLE KEYS */;
INSERT INTO `empresa_config` VALUES
(1,'POS','','','','','BCV',0,0,0,0,0,'','','','','');
/*!40000 ALTER TABLE `empresa_config` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `licoreria_deposito`
--

DROP TABLE IF EXISTS `licoreria_deposito`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `licoreria_deposito` (
  `deposito_id` int(11) NOT NULL AUTO_INCREMENT,
  `cliente_id` int(11) NOT NULL,
  `producto_id` int(11) NOT NULL,
  `cantidad_total` decimal(12,3) NOT NULL,
  `cantidad_entregada` decimal(12,3) NOT NULL DEFAULT 0.000,
  `venta_codigo` varchar(255) DEFAULT NULL,
  `fecha_registro` varchar(255) DEFAULT NULL,
  `fecha_ultima_entrega` varchar(255) DEFAULT NULL,
  `estado` varchar(255) NOT NULL DEFAULT 'Activo',
  `notas` text DEFAULT NULL,
  PRIMARY KEY (`deposito_id`),
  KEY `idx_deposito_cliente` (`cliente_id`),
  KEY `idx_deposito_venta` (`venta_codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `licoreria_deposito`
--

LOCK TABLES `licoreria_deposito` WRITE;
/*!40000 ALTER TABLE `licoreria_deposito` DISABLE KEYS */;
/*!40000 ALTER TABLE `licoreria_deposito` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `metodo_pago`
--

DROP TABLE IF EXISTS `metodo_pago`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `metodo_pago` (
  `metodo_pago_id` int(11) NOT NULL AUTO_INCREMENT,
  `metodo_pago_nombre` varchar(255) NOT NULL,
  `metodo_pago_referencia` tinyint(1) NOT NULL DEFAULT 0,
  `metodo_pago_activo` tinyint(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`metodo_pago_id`)
) ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `metodo_pago`
--

LOCK TABLES `metodo_pago` WRITE;
/*!40000 ALTER TABLE `metodo_pago` DISABLE KEYS */;
INSERT INTO `metodo_pago` VALUES
(1,'Efectivo',0,1),
(2,'Pago Móvil',1,1),
(3,'Transferencia',1,1),
(4,'Punto de Venta',1,1);
/*!40000 ALTER TABLE `metodo_pago` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `producto`
--

DROP TABLE IF EXISTS `producto`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `producto` (
  `producto_id` int(11) NOT NULL AUTO_INCREMENT,
  `producto_codigo` varchar(255) DEFAULT NULL,
  `producto_nombre` varchar(255) NOT NULL,
  `producto_precio_compra` decimal(12,2) NOT NULL DEFAULT 0.00,
  `producto_precio_venta_1` decimal(12,2) NOT NULL DEFAULT 0.00,
  `producto_stock_total` decimal(12,3) NOT NULL DEFAULT 0.000,
  `producto_tipo_unidad` varchar(255) NOT NULL DEFAULT 'Unidad',
  `categoria_id` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`producto_id`),
  KEY `idx_producto_nombre` (`producto_nombre`),
  KEY `idx_producto_codigo` (`producto_codigo`),
  KEY `idx_producto_categoria` (`categoria_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `producto`
--

LOCK TABLES `producto` WRITE;
/*!40000 ALTER TABLE `producto` DISABLE KEYS */;
/*!40000 ALTER TABLE `producto` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `receta`
--

DROP TABLE IF EXISTS `receta`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `receta` (
  `receta_id` int(11) NOT NULL AUTO_INCREMENT,
  `producto_id` int(11) NOT NULL,
  `receta_nombre` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`receta_id`),
  UNIQUE KEY `uq_receta_producto` (`producto_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `receta`
--

LOCK TABLES `receta` WRITE;
/*!40000 ALTER TABLE `receta` DISABLE KEYS */;
/*!40000 ALTER TABLE `receta` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `receta_detalle`
--

DROP TABLE IF EXISTS `receta_detalle`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `receta_detalle` (
  `receta_detalle_id` int(11) NOT NULL AUTO_INCREMENT,
  `receta_id` int(11) NOT NULL,
  `insumo_id` int(11) NOT NULL,
  `cantidad` decimal(12,3) NOT NULL,
  PRIMARY KEY (`receta_detalle_id`),
  KEY `idx_receta_detalle_receta` (`receta_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `receta_detalle`
--

LOCK TABLES `receta_detalle` WRITE;
/*!40000 ALTER TABLE `receta_detalle` DISABLE KEYS */;
/*!40000 ALTER TABLE `receta_detalle` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `restaurante_mesa`
--

DROP TABLE IF EXISTS `restaurante_mesa`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `restaurante_mesa` (
  `mesa_id` int(11) NOT NULL AUTO_INCREMENT,
  `mesa_numero` varchar(255) NOT NULL,
  `mesa_ubicacion` varchar(255) DEFAULT NULL,
  `mesa_estado` varchar(255) NOT NULL DEFAULT 'disponible',
  `mesa_reserva_nombre` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`mesa_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `restaurante_mesa`
--

LOCK TABLES `restaurante_mesa` WRITE;
/*!40000 ALTER TABLE `restaurante_mesa` DISABLE KEYS */;
/*!40000 ALTER TABLE `restaurante_mesa` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `restaurante_orden`
--

DROP TABLE IF EXISTS `restaurante_orden`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `restaurante_orden` (
  `orden_id` int(11) NOT NULL AUTO_INCREMENT,
  `mesa_id` int(11) NOT NULL,
  `usuario_id` int(11) DEFAULT NULL,
  `cliente_id` int(11) NOT NULL DEFAULT 1,
  `orden_fecha` datetime NOT NULL DEFAULT current_timestamp(),
  `orden_estado` varchar(255) NOT NULL DEFAULT 'abierta',
  `orden_total` decimal(12,2) NOT NULL DEFAULT 0.00,
  PRIMARY KEY (`orden_id`),
  KEY `idx_orden_mesa` (`mesa_id`),
  KEY `idx_orden_estado` (`orden_estado`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `restaurante_orden`
--

LOCK TABLES `restaurante_orden` WRITE;
/*!40000 ALTER TABLE `restaurante_orden` DISABLE KEYS */;
/*!40000 ALTER TABLE `restaurante_orden` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `restaurante_orden_detalle`
--

DROP TABLE IF EXISTS `restaurante_orden_detalle`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `restaurante_orden_detalle` (
  `detalle_id` int(11) NOT NULL AUTO_INCREMENT,
  `orden_id` int(11) NOT NULL,
  `producto_id` int(11) NOT NULL,
  `cantidad` decimal(12,3) NOT NULL,
  `precio_venta` decimal(12,2) NOT NULL,
  `subtotal` decimal(12,2) NOT NULL,
  PRIMARY KEY (`detalle_id`),
  KEY `idx_orden_detalle_producto` (`producto_id`),
  KEY `fk_orden_detalle_orden` (`orden_id`),
  CONSTRAINT `fk_orden_detalle_orden` FOREIGN KEY (`orden_id`) REFERENCES `restaurante_orden` (`orden_id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `restaurante_orden_detalle`
--

LOCK TABLES `restaurante_orden_detalle` WRITE;
/*!40000 ALTER TABLE `restaurante_orden_detalle` DISABLE KEYS */;
/*!40000 ALTER TABLE `restaurante_orden_detalle` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `rol`
--

DROP TABLE IF EXISTS `rol`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `rol` (
  `rol_id` int(11) NOT NULL AUTO_INCREMENT,
  `rol_nombre` varchar(255) NOT NULL,
  PRIMARY KEY (`rol_id`),
  KEY `idx_rol_nombre` (`rol_nombre`)
) ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `rol`
--

LOCK TABLES `rol` WRITE;
/*!40000 ALTER TABLE `rol` DISABLE KEYS */;
INSERT INTO `rol` VALUES
(1,'Administrador'),
(2,'Vendedor');
/*!40000 ALTER TABLE `rol` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `tasa_dia`
--

DROP TABLE IF EXISTS `tasa_dia`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `tasa_dia` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `tasa` decimal(18,8) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `tasa_dia`
--

LOCK TABLES `tasa_dia` WRITE;
/*!40000 ALTER TABLE `tasa_dia` DISABLE KEYS */;
/*!40000 ALTER TABLE `tasa_dia` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `usuario`
--

DROP TABLE IF EXISTS `usuario`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `usuario` (
  `usuario_id` int(11) NOT NULL AUTO_INCREMENT,
  `usuario_usuario` varchar(255) NOT NULL,
  `usuario_clave` varchar(255) DEFAULT NULL,
  `usuario_nombre` varchar(255) NOT NULL DEFAULT '',
  `usuario_apellido` varchar(255) DEFAULT '',
  `usuario_email` varchar(255) DEFAULT '',
  `rol_id` int(11) NOT NULL DEFAULT 2,
  `caja_id` int(11) NOT NULL DEFAULT 1,
  PRIMARY KEY (`usuario_id`),
  KEY `idx_usuario_usuario` (`usuario_usuario`),
  KEY `idx_usuario_email` (`usuario_email`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `usuario`
--

LOCK TABLES `usuario` WRITE;
/*!40000 ALTER TABLE `usuario` DISABLE KEYS */;
INSERT INTO `usuario` VALUES
(1,'admin','$2b$12$3Ykw8G/6/KsBsD3PGXQR3uKVP4bb2wSgtuw/a4c82m0bh/Gc4zcVK','Administrador','','',1,1);
/*!40000 ALTER TABLE `usuario` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `venta`
--

DROP TABLE IF EXISTS `venta`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `venta` (
  `venta_id` int(11) NOT NULL AUTO_INCREMENT,
  `venta_codigo` varchar(255) NOT NULL,
  `venta_fecha` varchar(10) NOT NULL,
  `venta_hora` varchar(8) NOT NULL,
  `venta_total` decimal(12,2) NOT NULL DEFAULT 0.00,
  `venta_pagado` decimal(12,2) NOT NULL DEFAULT 0.00,
  `venta_cambio` decimal(12,2) NOT NULL DEFAULT 0.00,
  `venta_tipo` varchar(255) NOT NULL DEFAULT 'Contado',
  `usuario_id` int(11) DEFAULT NULL,
  `cliente_id` int(11) DEFAULT NULL,
  `caja_id` int(11) NOT NULL DEFAULT 1,
  `tasa_cambio` decimal(18,8) NOT NULL DEFAULT 1.00000000,
  PRIMARY KEY (`venta_id`),
  UNIQUE KEY `uq_venta_codigo` (`venta_codigo`),
  KEY `idx_venta_fecha` (`venta_fecha`),
  KEY `idx_venta_usuario` (`usuario_id`),
  KEY `idx_venta_cliente` (`cliente_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `venta`
--

LOCK TABLES `venta` WRITE;
/*!40000 ALTER TABLE `venta` DISABLE KEYS */;
/*!40000 ALTER TABLE `venta` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `venta_detalle`
--

DROP TABLE IF EXISTS `venta_detalle`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `venta_detalle` (
  `venta_detalle_id` int(11) NOT NULL AUTO_INCREMENT,
  `venta_detalle_cantidad` decimal(12,3) NOT NULL,
  `venta_detalle_precio_compra` decimal(12,2) NOT NULL DEFAULT 0.00,
  `venta_detalle_precio_venta` decimal(12,2) NOT NULL,
  `venta_detalle_total` decimal(12,2) NOT NULL,
  `venta_detalle_descripcion` varchar(255) DEFAULT NULL,
  `venta_codigo` varchar(255) NOT NULL,
  `producto_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`venta_detalle_id`),
  KEY `idx_venta_detalle_producto` (`producto_id`),
  KEY `fk_venta_detalle_venta` (`venta_codigo`),
  CONSTRAINT `fk_venta_detalle_venta` FOREIGN KEY (`venta_codigo`) REFERENCES `venta` (`venta_codigo`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `venta_detalle`
--

LOCK TABLES `venta_detalle` WRITE;
/*!40000 ALTER TABLE `venta_detalle` DISABLE KEYS */;
/*!40000 ALTER TABLE `venta_detalle` ENABLE KEYS */;
UNLOCK TABLES;
/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;

/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;
/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;

-- Dump completed on 2026-12-20 21:06:24
